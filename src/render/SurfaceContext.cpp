/*
 * Turns a surface size into whole pixel counts and opens a high-quality drawing context of that
 * many pixels, throwing contextCreationFailed with the requested size when either step fails.
 */
#include "render/SurfaceContext.h"

#include <limits>

#include "platform/geometry/Rounding.h"
#include "render/RenderError.h"

namespace pelmora {

std::optional<platform::Size> surfacePixels(platform::Size size) {
    const auto w = platform::pixelCount(size.width);
    const auto h = platform::pixelCount(size.height);
    constexpr auto limit = std::numeric_limits<int>::max();
    // Counts above the int maximum are refused because the context is made from int dimensions.
    if (!w || !h || *w > limit || *h > limit) return std::nullopt;
    return platform::Size{double(*w), double(*h)};
}

platform::GraphicsContext surfaceContext(platform::Size size) {
    const auto pixels = surfacePixels(size);
    if (!pixels) throw RenderError::contextCreationFailed(size);
    auto made = platform::GraphicsContext::make(int(pixels->width), int(pixels->height));
    if (!made) throw RenderError::contextCreationFailed(size);
    made->setInterpolationQuality(platform::InterpolationQuality::high);
    return std::move(*made);
}

}  // namespace pelmora
