/*
 * Builds the one filter context on first call, from sRGB and the shared render pool.
 */
#include "platform/FilterContext.h"

#include "platform/ColorSpace.h"

namespace pelmora::platform {

FilterContext& FilterContext::shared() {
    static FilterContext context(sRGBColorSpace(), RenderPool::shared());
    return context;
}

}  // namespace pelmora::platform
