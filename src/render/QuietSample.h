#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image/Image.h"
#include "render/EdgeAnalysis.h"

namespace pelmora {

// The reduced copy on which the quiet-border stage of edge balancing looks for smooth but
// not flat margins (a blurred wallpaper, a soft gradient). It keeps one summed-area table
// per colour channel, so every box mean costs four reads whatever the box's size.
class QuietSample {
public:
    // The mean colour of a band, in premultiplied 8-bit levels.
    struct Shade {
        int red = 0;
        int green = 0;
        int blue = 0;

        bool operator==(const Shade&) const = default;
    };

    // A box of columns [x0, x1) and rows [y0, y1).
    struct Box {
        int x0 = 0;
        int x1 = 0;
        int y0 = 0;
        int y1 = 0;
    };

    // How far a local mean may stray from its neighbourhood before a pixel counts as detail,
    // and the looser pair of tolerances and box radii the bands are extended with.
    static constexpr int smoothTolerance = 12;
    static constexpr int shadeTolerance = 28;
    static constexpr int closeTolerance = 12;
    static constexpr int closeRadius = 2;
    static constexpr int looseTolerance = 40;
    static constexpr int looseRadius = 0;

    // The image drawn into a width x height analysis bitmap, with its tables. Nothing when
    // a side is under 1 or the bitmap cannot be made.
    static std::optional<QuietSample> make(const platform::Image& image, int width, int height);

    // Radius of the large neighbourhood for an analysis whose longer side is `longerSide`.
    static int radiusFor(int longerSide);

    int width() const { return width_; }
    int height() const { return height_; }
    int radius() const { return radius_; }

    // Lines to trim from each side, in analysis pixels: only the wider side of an axis whose
    // two bands are confirmed by the other axis, by how much it exceeds the narrower one.
    EdgeCounts trims() const;

    // Grows a smooth band of n lines inwards while the lines stay close to its outermost
    // lines: means over a (2 x radius + 1) box against a reference, within `tolerance`.
    int extendColumns(int n, bool farSide, int tolerance, int radius) const;
    int extendRows(int n, bool farSide, int tolerance, int radius) const;

    Shade shade(const Box& box) const;

private:
    QuietSample(int width, int height)
        : width_(width), height_(height), radius_(radiusFor(std::max(width, height))) {}

    using Means = std::array<int, 3>;

    // Per-channel means over `box` clipped to the bitmap, by integer division; zeros when
    // nothing of the box is left.
    Means boxMean(Box box) const;
    std::int64_t tableAt(int channel, int x, int y) const {
        return tables_[channel][std::size_t(y) * std::size_t(width_ + 1) + std::size_t(x)];
    }
    bool isSmoothPixel(int x, int y) const;
    bool isSmoothColumn(int x) const;
    bool isSmoothRow(int y) const;
    int smoothColumns(bool farSide) const;
    int smoothRows(bool farSide) const;

    int width_;
    int height_;
    int radius_;
    std::array<std::vector<std::int64_t>, 3> tables_;
};

}  // namespace pelmora
