#pragma once

#include <cstdint>

#include "platform/filters/PixelPlane.h"

namespace pelmora::platform {

// One row of the perspective warp, `count` pixels into `out`, each the bilinear sample of
// `source` at its position; samples outside [lowX, highX] x [lowY, highY], or where pw is
// nearly zero, are transparent, and neighbours outside the source count as transparent.
// (px, py, pw) is the homogeneous source position of the first pixel centre, in source
// pixel-centre units (px / pw = i lies on the centre of column i); each pixel adds the step.
void warpRow(const PixelPlane& source, double px, double py, double pw, double stepX, double stepY, double stepW,
             double lowX, double highX, double lowY, double highY, std::uint8_t* out, std::int64_t count);

}  // namespace pelmora::platform
