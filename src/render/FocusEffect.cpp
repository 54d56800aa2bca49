#include "render/FocusEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::FilterImage;
using platform::Path;
using platform::Rect;

namespace {

constexpr double cornerShare = 0.12;
// A feather this many mask pixels wide varies so slowly that stretching the mask back up
// bilinearly stays far within a level of the mask drawn at full size.
constexpr double coarseFeatherPixels = 8;
constexpr double largestMaskReduction = 16;

// Image pixels per mask pixel: 1 for a hard or narrow edge.
int maskReduction(double feather) {
    if (!(feather > 0) || !std::isfinite(feather)) return 1;
    return int(std::clamp(std::floor(feather / coarseFeatherPixels), 1.0, largestMaskReduction));
}

Path areaPath(const FocusLayout& focus) {
    if (focus.shape == FocusSettings::Shape::circle) return Path::ellipse(focus.area);
    const double radius = cornerShare * std::min(focus.area.width(), focus.area.height());
    return Path::roundedRect(focus.area, radius, radius);
}

}  // namespace

std::optional<FilterImage> focusMask(const FocusLayout& focus, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // A wide feather is drawn and blurred at a fraction of the size: a full-size mask of a
    // large export would be one of its largest bitmaps.
    const int reduction = maskReduction(focus.feather);
    const int maskWidth = int((std::int64_t(width) + reduction - 1) / reduction);
    const int maskHeight = int((std::int64_t(height) + reduction - 1) / reduction);
    // Opaque grey in an RGBA bitmap: the mask blend reads the grey level of each pixel.
    auto context = platform::GraphicsContext::make(maskWidth, maskHeight);
    if (!context) return std::nullopt;
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(Rect(0, 0, maskWidth, maskHeight));
    context->scale(1.0 / reduction, 1.0 / reduction);
    context->setFillColor({0, 0, 0, 1});
    context->fillPath(areaPath(focus));
    const FilterImage mask = FilterImage::fromImage(std::move(*context).takeImage());
    if (!(focus.feather > 0)) return mask;
    // Clamped first, so the mask stays white along the image border instead of fading there.
    const FilterImage soft = mask.clampedToExtent().gaussianBlurred(focus.feather / reduction);
    const Rect whole(0, 0, width, height);
    if (reduction == 1) return soft.cropped(whole);
    return soft.scaled(reduction, reduction).cropped(whole);
}

FilterImage applyFocus(const FilterImage& image, const RenderLayout& layout) {
    if (!layout.focus) return image;
    const FocusLayout& focus = *layout.focus;
    const Rect extent = image.extent();
    const auto width = platform::truncatedInt(extent.width()), height = platform::truncatedInt(extent.height());
    if (!width || !height || *width > std::numeric_limits<int>::max() || *height > std::numeric_limits<int>::max())
        return image;
    const auto mask = focusMask(focus, int(*width), int(*height));
    if (!mask) return image;
    return focused(image, focus, *mask);
}

FilterImage focused(const FilterImage& image, const FocusLayout& focus, const FilterImage& mask) {
    const Rect extent = image.extent();
    const FilterImage blurred =
        focus.blur > 0 ? image.clampedToExtent().gaussianBlurred(focus.blur).cropped(extent) : image;
    const double keep = 1 - focus.dim;
    platform::ColorMatrix dim;
    dim.rVector = {keep, 0, 0, 0};
    dim.gVector = {0, keep, 0, 0};
    dim.bVector = {0, 0, keep, 0};
    dim.aVector = {0, 0, 0, 1};
    return blurred.colorMatrix(dim).blendedWithMask(image, mask);
}

}  // namespace pelmora
