/*
 * Finds the colour of an image's outer edge from a reduced copy of at most sampleCap pixels a
 * side. edgeLines reads the four border lines and undoes premultiplication. sample keeps the
 * nearly opaque pixels and takes their dominant colour through colorKey buckets, or else their
 * plain mean. It flags the edge irregular when too few pixels are opaque or any line is busy.
 * edgeColor first moves two pixels in from each border.
 */
#include "render/EdgeMatch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/geometry/Rounding.h"
#include "render/EdgeAnalysis.h"

namespace pelmora::EdgeMatch {

using platform::Image;

namespace {

// Pixels at least this opaque take part in the colour.
constexpr double opaqueAlpha = 0.9;
// Below this share of opaque pixels an edge is irregular.
constexpr double fullCoverage = 0.95;
// How close to the winning key's mean a pixel must be to agree with it.
constexpr double nearDistance = 0.06;
// Busy-line test: the neighbourhood either side, the luminance step that stands out, and
// the share of standing-out pixels that makes a line busy.
constexpr int busyReach = 6;
constexpr double busyStep = 0.12;
// Example: on a 100-pixel line, 21 standing-out pixels make it busy and 20 do not.
constexpr double busyShare = 0.2;

// Rounds rather than floors the scaled side and never gives less than 1: a 1000-pixel side at
// scale 0.256 gives 256.
int sampleSide(int side, double scale) {
    return int(std::max<std::int64_t>(1, platform::roundedInt(double(side) * scale).value_or(1)));
}

// Undoes the premultiplication of stored bytes; a transparent pixel reads as black.
Pixel unpremultiplied(const std::uint8_t* p) {
    // Example: alpha byte 128 with red byte 64 gives alpha about 0.5 and red 64 / 128 = 0.5.
    const double alpha = p[3] / 255.0;
    const double k = alpha > 0 ? 1 / (alpha * 255) : 0;
    return {p[0] * k, p[1] * k, p[2] * k, alpha};
}

std::vector<Pixel> readRow(const Image& bitmap, int y) {
    std::vector<Pixel> line(std::size_t(bitmap.width()));
    for (int x = 0; x < bitmap.width(); ++x) {
        line[std::size_t(x)] = unpremultiplied(bitmap.row(y) + 4 * x);
    }
    return line;
}

std::vector<Pixel> readColumn(const Image& bitmap, int x) {
    std::vector<Pixel> line(std::size_t(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y) {
        // Each pixel is 4 bytes, so column x starts 4 * x bytes into every row.
        line[std::size_t(y)] = unpremultiplied(bitmap.row(y) + 4 * x);
    }
    return line;
}

int keyLevel(double component) {
    // Example: 0.5 gives level 8, while 1.0 gives 16, clamped to 15, so full intensity shares the
    // top level.
    return int(platform::clampedFinite(std::trunc(component * 16), 0, 15));
}

double luminance(const Pixel& p) { return 0.2126 * p.red + 0.7152 * p.green + 0.0722 * p.blue; }

}  // namespace

std::optional<Lines> edgeLines(const Image& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
    const int longest = std::max(image.width(), image.height());
    // Same reduction rule as analysisSize, but the sides are rounded by sampleSide instead of
    // floored.
    const double scale = longest > sampleCap ? double(sampleCap) / double(longest) : 1.0;
    const auto bitmap = renderAnalysisCopy(image, sampleSide(image.width(), scale),
                                           sampleSide(image.height(), scale));
    if (!bitmap) return std::nullopt;
    return Lines{readRow(*bitmap, 0), readRow(*bitmap, bitmap->height() - 1),
                 readColumn(*bitmap, 0), readColumn(*bitmap, bitmap->width() - 1)};
}

int colorKey(const Pixel& pixel) {
    // Example: red 1, green 0.5, blue 0 gives 15 * 256 + 8 * 16 + 0 = 3968.
    return keyLevel(pixel.red) * 256 + keyLevel(pixel.green) * 16 + keyLevel(pixel.blue);
}

Pixel meanColor(std::span<const Pixel> pixels) {
    if (pixels.empty()) return {0, 0, 0, 1};
    double red = 0, green = 0, blue = 0;
    for (const Pixel& p : pixels) {
        red += p.red;
        green += p.green;
        blue += p.blue;
    }
    const double count = double(pixels.size());
    return {red / count, green / count, blue / count, 1};
}

std::optional<Pixel> dominantColor(std::span<const Pixel> pixels) {
    if (pixels.empty()) return std::nullopt;
    std::array<int, 4096> counts{};
    for (const Pixel& p : pixels) ++counts[std::size_t(colorKey(p))];
    // On a tie the lowest key wins, since max_element returns the first largest count.
    const int winner = int(std::max_element(counts.begin(), counts.end()) - counts.begin());

    std::vector<Pixel> selected;
    for (const Pixel& p : pixels) {
        if (colorKey(p) == winner) selected.push_back(p);
    }
    const Pixel mean = meanColor(selected);
    selected.clear();
    // Second pass: pixels are gathered within nearDistance per component of the winning bucket's
    // mean, so a colour that straddles a bucket boundary is still gathered whole.
    for (const Pixel& p : pixels) {
        if (std::abs(p.red - mean.red) <= nearDistance &&
            std::abs(p.green - mean.green) <= nearDistance &&
            std::abs(p.blue - mean.blue) <= nearDistance) {
            selected.push_back(p);
        }
    }
    // Only a clear majority makes a colour dominant.
    if (double(selected.size()) / double(pixels.size()) > 0.5) return meanColor(selected);
    return std::nullopt;
}

bool isBusy(std::span<const Pixel> line) {
    const int count = int(line.size());
    if (count < 3) return false;
    // Prefix sums of luminance give each window's mean in constant time.
    std::vector<double> sums(std::size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        sums[std::size_t(i) + 1] = sums[std::size_t(i)] + luminance(line[std::size_t(i)]);
    }
    int deviating = 0;
    for (int i = 0; i < count; ++i) {
        // The window is up to 13 pixels including the pixel itself, and shorter near the line's
        // ends.
        const int begin = std::max(0, i - busyReach);
        const int end = std::min(count, i + busyReach + 1);
        const double localMean = (sums[std::size_t(end)] - sums[std::size_t(begin)]) / (end - begin);
        if (std::abs(luminance(line[std::size_t(i)]) - localMean) > busyStep) ++deviating;
    }
    return double(deviating) / double(count) > busyShare;
}

std::optional<Sample> sample(const Image& image) {
    const auto lines = edgeLines(image);
    if (!lines) return std::nullopt;
    std::vector<Pixel> opaque;
    std::size_t total = 0;
    // Corner pixels appear in two lines each, so they are counted twice in both the total and the
    // opaque list.
    for (const auto* line : {&lines->top, &lines->bottom, &lines->left, &lines->right}) {
        total += line->size();
        for (const Pixel& p : *line) {
            if (p.alpha >= opaqueAlpha) opaque.push_back(p);
        }
    }
    if (opaque.empty()) return std::nullopt;
    // With no majority colour, the mean of all opaque edge pixels is used instead.
    const Pixel color = dominantColor(opaque).value_or(meanColor(opaque));
    const double coverage = double(opaque.size()) / double(std::max<std::size_t>(1, total));
    const bool irregular = coverage < fullCoverage || isBusy(lines->top) ||
                           isBusy(lines->bottom) || isBusy(lines->left) || isBusy(lines->right);
    return Sample{color, irregular};
}

std::optional<Pixel> edgeColor(const Image& image) {
    if (image.isNull()) return std::nullopt;
    // Images of 4 pixels or fewer on a side are sampled without an inset, since the inner
    // rectangle would be empty or negative.
    const int inset = image.width() > 4 && image.height() > 4 ? 2 : 0;
    const platform::Rect inner(inset, inset, image.width() - 2 * inset,
                               image.height() - 2 * inset);
    // If the crop is refused, the whole image is sampled instead.
    const auto sampled = sample(croppedImage(image, inner).value_or(image));
    if (!sampled) return std::nullopt;
    return sampled->color;
}

}  // namespace pelmora::EdgeMatch
