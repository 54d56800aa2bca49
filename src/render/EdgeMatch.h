#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/image/Image.h"

// The colour of a screenshot's own edge, for continuing it outwards: read from the four
// outermost lines of a small copy, transparent pixels ignored, with a flag for edges that
// are partly transparent or busy, where only a plain colour will do.
namespace pelmora::EdgeMatch {

// A colour in the render colour space: components in 0...1, not premultiplied.
struct Pixel {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool operator==(const Pixel&) const = default;
};

// The edge colour (alpha 1) and whether the edge is irregular: partly transparent or busy.
struct Sample {
    Pixel color;
    bool irregular = false;

    bool operator==(const Sample&) const = default;
};

// The four outer lines of the reduced copy; corner pixels are in two lines.
struct Lines {
    std::vector<Pixel> top;
    std::vector<Pixel> bottom;
    std::vector<Pixel> left;    // top to bottom
    std::vector<Pixel> right;   // top to bottom
};

// Long side of the copy the edge is read from.
inline constexpr int sampleCap = 256;

// Nothing when the image is empty or the copy cannot be made.
std::optional<Lines> edgeLines(const platform::Image& image);

// 16 levels per component of red, green and blue: a number 0...4095.
int colorKey(const Pixel& pixel);

// The mean of red, green and blue with alpha 1; black for no pixels.
Pixel meanColor(std::span<const Pixel> pixels);

// The mean of the pixels near the most frequent colour key, when more than half of all
// pixels are near it; nothing for a two-tone or busy edge.
std::optional<Pixel> dominantColor(std::span<const Pixel> pixels);

// Whether more than a fifth of a line's pixels stand out in luminance from their neighbours.
bool isBusy(std::span<const Pixel> line);

// Nothing when the image is empty or its edge has no opaque pixel.
std::optional<Sample> sample(const platform::Image& image);

// The colour of the edge just inside the image, clear of an outline or anti-aliased rim.
std::optional<Pixel> edgeColor(const platform::Image& image);

}  // namespace pelmora::EdgeMatch
