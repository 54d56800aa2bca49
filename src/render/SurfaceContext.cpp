#include "render/SurfaceContext.h"

#include <limits>

#include "platform/geometry/Rounding.h"
#include "render/RenderError.h"

namespace pelmora {

platform::GraphicsContext surfaceContext(platform::Size size) {
    const auto w = platform::pixelCount(size.width);
    const auto h = platform::pixelCount(size.height);
    constexpr auto limit = std::numeric_limits<int>::max();
    if (!w || !h || *w > limit || *h > limit) throw RenderError::contextCreationFailed(size);
    auto made = platform::GraphicsContext::make(int(*w), int(*h));
    if (!made) throw RenderError::contextCreationFailed(size);
    made->setInterpolationQuality(platform::InterpolationQuality::high);
    return std::move(*made);
}

}  // namespace pelmora
