#include "render/FocusEffect.h"

#include <algorithm>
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

Path areaPath(const FocusLayout& focus) {
    if (focus.shape == FocusSettings::Shape::circle) return Path::ellipse(focus.area);
    const double radius = cornerShare * std::min(focus.area.width(), focus.area.height());
    return Path::roundedRect(focus.area, radius, radius);
}

}  // namespace

std::optional<FilterImage> focusMask(const FocusLayout& focus, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // Opaque grey in an RGBA bitmap: the mask blend reads the grey level of each pixel.
    auto context = platform::GraphicsContext::make(width, height);
    if (!context) return std::nullopt;
    const Rect whole(0, 0, width, height);
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(whole);
    context->setFillColor({0, 0, 0, 1});
    context->fillPath(areaPath(focus));
    const FilterImage mask = FilterImage::fromImage(std::move(*context).takeImage());
    if (!(focus.feather > 0)) return mask;
    // Clamped first, so the mask stays white along the image border instead of fading there.
    return mask.clampedToExtent().gaussianBlurred(focus.feather).cropped(whole);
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

    const FilterImage blurred =
        focus.blur > 0 ? image.clampedToExtent().gaussianBlurred(focus.blur).cropped(extent) : image;
    const double keep = 1 - focus.dim;
    platform::ColorMatrix dim;
    dim.rVector = {keep, 0, 0, 0};
    dim.gVector = {0, keep, 0, 0};
    dim.bVector = {0, 0, keep, 0};
    dim.aVector = {0, 0, 0, 1};
    return blurred.colorMatrix(dim).blendedWithMask(image, *mask);
}

}  // namespace pelmora
