#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "render/EdgeAnalysis.h"

namespace pelmora {

// The reduced copy on which the uniform-border stage of edge balancing looks for a flat
// border colour: 8-bit premultiplied RGBA, rows from the top.
class Pixels {
public:
    // One stored pixel, exactly its premultiplied bytes.
    struct Pixel {
        int red = 0;
        int green = 0;
        int blue = 0;
        int alpha = 0;

        bool operator==(const Pixel&) const = default;
    };

    // The border found on one side: how many whole lines from that edge belong to it, and
    // the colour they were matched against.
    struct Side {
        int lines = 0;
        Pixel color;

        bool operator==(const Side&) const = default;
    };

    // What findBorder reports: the confirmed line counts, the border colour, and whether
    // no side was confirmed at all.
    struct Border {
        EdgeCounts lines;
        Pixel fill;
        bool noneFound = true;

        bool operator==(const Border&) const = default;
    };

    // Within how many levels two pixels match while finding and confirming a border, and
    // while widening one against the fill found.
    static constexpr int matchTolerance = 10;
    static constexpr int widenTolerance = 28;

    // The image drawn into an analysis bitmap of `size`; its factor is the size's scale.
    // Nothing when the bitmap cannot be made.
    static std::optional<Pixels> make(const platform::Image& image, const AnalysisSize& size);

    int width() const { return width_; }
    int height() const { return height_; }
    double factor() const { return factor_; }

    Pixel pixel(int x, int y) const;

    Border findBorder() const;
    // Rescans the empty side of an axis whose other side found a border, more loosely,
    // against that border's fill. Other counts pass through.
    EdgeCounts widenBorder(const EdgeCounts& lines, Pixel fill) const;
    // Whether the outer lines of this (cropped) image are mostly the fill colour: four in
    // five of their pixels on an axis about to be padded, half on the others.
    bool bordersMatch(Pixel fill, bool padX, bool padY) const;

    static bool matches(Pixel a, Pixel b, int tolerance);

private:
    enum class Edge { left, right, top, bottom };

    Pixels(platform::Image bitmap, double factor)
        : bitmap_(std::move(bitmap)),
          width_(bitmap_.width()),
          height_(bitmap_.height()),
          factor_(factor) {}

    // Lines of that side (columns or rows), and the pixels along one line.
    int lineCount(Edge edge) const;
    int lineLength(Edge edge) const;
    // Pixel `along` of the line `line` counted inwards from `edge`.
    Pixel linePixel(Edge edge, int line, int along) const;

    bool isUniform(Edge edge, int line, Pixel reference, int tolerance) const;
    int uniformRun(Edge edge, int firstLine, int maxLines, Pixel reference,
                   int tolerance) const;
    Side findSide(Edge edge) const;
    double matchingShare(Edge edge, Pixel fill) const;

    platform::Image bitmap_;
    int width_;
    int height_;
    double factor_;
};

}  // namespace pelmora
