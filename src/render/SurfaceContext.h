#pragma once

#include <optional>

#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// A drawing context on a new transparent bitmap of the shot surface's size (pixel counts
// truncated, at least 1) with high interpolation quality. Throws
// RenderError::contextCreationFailed with the size when the bitmap cannot be made.
platform::GraphicsContext surfaceContext(platform::Size size);

// The pixel counts of a surface context of that size, or nothing when it could not be made.
std::optional<platform::Size> surfacePixels(platform::Size size);

}  // namespace pelmora
