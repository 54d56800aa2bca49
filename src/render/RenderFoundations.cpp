/*
 * Hands every render stage the platform's sRGB colour space and its shared filter context, both by
 * reference to the platform's own instances.
 */
#include "render/RenderFoundations.h"

#include "platform/image/ColorSpace.h"

namespace pelmora {

const QColorSpace& renderColorSpace() { return platform::sRGBColorSpace(); }

platform::FilterContext& sharedFilterContext() { return platform::FilterContext::shared(); }

}  // namespace pelmora
