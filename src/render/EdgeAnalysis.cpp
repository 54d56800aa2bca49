/*
 * Sizes and makes reduced copies of a screenshot for the margin analyses, maps line counts found
 * on those copies back to source pixels, and crops the source. analysisSize fixes the scale and
 * the copy's size, and renderAnalysisCopy draws the copy at that size. sourceLines converts the
 * results with the same scale. leavesTooLittle and croppedImage then check and apply the trim in
 * source pixels.
 */
#include "render/EdgeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/geometry/Rounding.h"
#include "platform/image/ImageScaling.h"
#include "render/RenderFoundations.h"

namespace pelmora {

using platform::Image;
using platform::PixelDepth;

namespace {

// Floors the scaled side, so a 1000-pixel side at scale 0.333 gives 333; a value pixelCount does
// not accept becomes 1.
int reducedSide(int side, double scale) {
    // side x scale never exceeds the cap, so the count always fits an int.
    return int(platform::pixelCount(std::floor(double(side) * scale)).value_or(1));
}

// A whole number in int range taken from a double, or nothing.
std::optional<int> wholeInt(double x) {
    // Written as a negated equality so that NaN, which equals nothing, is rejected along with
    // fractions.
    if (!(x == std::floor(x))) return std::nullopt;
    const auto n = platform::truncatedInt(x);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*n);
}

}  // namespace

AnalysisSize analysisSize(int sourceWidth, int sourceHeight, int cap) {
    const int longest = std::max(sourceWidth, sourceHeight);
    // Example: 4000 x 3000 with cap 1000 gives scale 0.25 and a 1000 x 750 copy.
    const double scale = longest > cap ? double(cap) / double(longest) : 1.0;
    return {reducedSide(sourceWidth, scale), reducedSide(sourceHeight, scale), scale};
}

AnalysisSize analysisSize(const Image& image, int cap) {
    return analysisSize(image.width(), image.height(), cap);
}

std::optional<Image> renderAnalysisCopy(const Image& image, int width, int height) {
    if (image.isNull() || width < 1 || height < 1) return std::nullopt;
    // Already at the analysis size, the image is only converted to 8 bits, not scaled.
    if (width == image.width() && height == image.height()) return image.toEightBit();
    // Area-averaging reduction: at least as good as the bilinear filtering the thresholds
    // of the analyses were tuned on.
    return platform::smoothlyScaled(image, width, height);
}

int sourceLines(int analysisLines, double scale) {
    if (analysisLines < 1) return 0;
    // Example: 5 analysis lines at scale 0.5 give floor(4 / 0.5) = 8 source pixels, not 10.
    const auto lines = platform::truncatedInt(std::floor(double(analysisLines - 1) / scale));
    if (!lines || *lines < 0) return 0;
    return int(std::min<std::int64_t>(*lines, std::numeric_limits<int>::max()));
}

EdgeCounts sourceLines(const EdgeCounts& analysisLines, double scale) {
    return {sourceLines(analysisLines.left, scale), sourceLines(analysisLines.right, scale),
            sourceLines(analysisLines.top, scale), sourceLines(analysisLines.bottom, scale)};
}

bool leavesTooLittle(const EdgeCounts& lines, int sourceWidth, int sourceHeight) {
    const double width = sourceWidth, height = sourceHeight;
    // Example: width 1000 trimmed by 500 on the left and 420 on the right leaves 80, which is
    // under 100, so true.
    return width - lines.left - lines.right < 0.1 * width ||
           height - lines.top - lines.bottom < 0.1 * height;
}

std::optional<Image> croppedImage(const Image& image, const platform::Rect& rect) {
    const auto x = wholeInt(rect.minX()), y = wholeInt(rect.minY());
    const auto width = wholeInt(rect.width()), height = wholeInt(rect.height());
    if (!x || !y || !width || !height) return std::nullopt;
    return image.region(*x, *y, *width, *height);
}

}  // namespace pelmora
