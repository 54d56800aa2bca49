/*
 * Makes the process-wide FilterContext, working in sRGB on the shared render pool.
 */
#include "platform/filters/FilterContext.h"

#include "platform/image/ColorSpace.h"

namespace pelmora::platform {

FilterContext& FilterContext::shared() {
    static FilterContext context(sRGBColorSpace(), RenderPool::shared());
    return context;
}

}  // namespace pelmora::platform
