#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// A drawing context on a new transparent bitmap of the shot surface's size (pixel counts
// truncated, at least 1) with high interpolation quality. Throws
// RenderError::contextCreationFailed with the size when the bitmap cannot be made.
platform::GraphicsContext surfaceContext(platform::Size size);

}  // namespace pelmora
