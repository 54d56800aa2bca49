/*
 * Builds a grey mask for the focus area and blends a blurred, dimmed version of an image with the
 * original through it. focusMask picks the pixels to draw with focusMaskPart, draws them with
 * focusMaskIn, and moves the result back to whole-mask coordinates. focused then applies the blur,
 * the dimming and the blend, and applyFocus chains mask and blend for a whole image. Drawing only
 * a part lets a large image be processed in bands with the same result as drawing it whole.
 */
#include "render/FocusEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/filters/GaussianBlur.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::FilterImage;
using platform::Path;
using platform::Rect;

namespace {

// Example: with a 400 x 200 area the corner radius is 0.12 * 200 = 24.
constexpr double cornerShare = 0.12;
// A part of the mask starts on a multiple of this, so a wide blur, which works on a reduced
// copy, reduces it on the grid the whole mask would have.
constexpr double partAlignment = 16;

Path areaPath(const FocusLayout& focus) {
    if (focus.shape == FocusSettings::Shape::circle) return Path::ellipse(focus.area);
    const double radius = cornerShare * std::min(focus.area.width(), focus.area.height());
    return Path::roundedRect(focus.area, radius, radius);
}

}  // namespace

std::optional<FilterImage> focusMask(const FocusLayout& focus, int width, int height) {
    return focusMask(focus, width, height, Rect(0, 0, width, height));
}

Rect focusMaskPart(const FocusLayout& focus, int width, int height, const Rect& part) {
    const Rect whole(0, 0, width, height);
    // Without feather the reach is 0, but the start is still snapped to the 16-pixel grid; when no
    // reach is available, the whole mask is drawn.
    const auto reach = focus.feather > 0 ? platform::gaussianBlurReach(focus.feather) : std::optional<int>(0);
    if (!reach) return whole;
    // Example: a part starting at x 100 with reach 30 starts at floor(70 / 16) * 16 = 64, and
    // never below 0.
    const double x0 = std::max(whole.minX(), std::floor((part.minX() - *reach) / partAlignment) * partAlignment);
    const double y0 = std::max(whole.minY(), std::floor((part.minY() - *reach) / partAlignment) * partAlignment);
    const double x1 = std::min(whole.maxX(), std::ceil(part.maxX() + *reach));
    const double y1 = std::min(whole.maxY(), std::ceil(part.maxY() + *reach));
    // A part lying outside the mask leaves no positive span, so the whole mask is used.
    if (!(x1 > x0) || !(y1 > y0)) return whole;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<FilterImage> focusMask(const FocusLayout& focus, int width, int height, const Rect& part) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const Rect drawn = focusMaskPart(focus, width, height, part);
    const auto mask = focusMaskIn(focus, width, height, drawn);
    if (!mask) return std::nullopt;
    // focusMaskIn puts `drawn` at the origin; moving it by drawn's origin restores whole-mask
    // positions.
    return mask->translated(drawn.minX(), drawn.minY());
}

std::optional<FilterImage> focusMaskIn(const FocusLayout& focus, int width, int height, const Rect& drawn) {
    if (width <= 0 || height <= 0 || drawn.isEmpty()) return std::nullopt;
    // Opaque grey in an RGBA bitmap: the mask blend reads the grey level of each pixel.
    auto context = platform::GraphicsContext::make(int(drawn.width()), int(drawn.height()));
    if (!context) return std::nullopt;
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(Rect(0, 0, drawn.width(), drawn.height()));
    // The area is in whole-mask pixels, so the drawing is shifted by drawn's origin to land in the
    // local bitmap.
    context->translate(-drawn.minX(), -drawn.minY());
    context->setFillColor({0, 0, 0, 1});
    context->fillPath(areaPath(focus));
    const FilterImage mask = FilterImage::fromImage(std::move(*context).takeImage());
    if (!(focus.feather > 0)) return mask;
    // Clamped first, so the mask stays white along the image border instead of fading there.
    const Rect whole(-drawn.minX(), -drawn.minY(), width, height);
    return mask.clampedToExtent().gaussianBlurred(focus.feather).cropped(whole);
}

FilterImage applyFocus(const FilterImage& image, const RenderLayout& layout) {
    if (!layout.focus) return image;
    const FocusLayout& focus = *layout.focus;
    const Rect extent = image.extent();
    // Fractional extents are truncated, and sizes outside int range leave the image unchanged.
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
    // Example: dim 0.3 multiplies red, green and blue by 0.7 and leaves alpha as it is.
    const double keep = 1 - focus.dim;
    platform::ColorMatrix dim;
    dim.rVector = {keep, 0, 0, 0};
    dim.gVector = {0, keep, 0, 0};
    dim.bVector = {0, 0, keep, 0};
    dim.aVector = {0, 0, 0, 1};
    return blurred.colorMatrix(dim).blendedWithMask(image, mask);
}

}  // namespace pelmora
