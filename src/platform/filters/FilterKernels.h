#pragma once

#include <array>

#include "platform/filters/PixelPlane.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

// The resampling kernels behind filter images. Each reads an 8-bit premultiplied source
// plane, treats everything outside its rectangle as transparent, computes in float and
// writes every pixel of the destination plane, splitting rows over the render pool.
namespace pelmora::platform {

// Destination pixel centre p takes the source's bilinear sample at
// ((p.x - dx) / scaleX, (p.y - dy) / scaleY).
void resampleAffine(const PixelPlane& source, double scaleX, double scaleY, double dx, double dy,
                    const PixelPlane& destination);

// Destination pixel centre p maps through `inverse` (a 3 x 3 matrix, rows first) to unit
// coordinates (u, v) of `sourceExtent`; inside the unit square it takes the bilinear sample
// there, outside it is transparent. `corners` (bottom-left, bottom-right, top-right,
// top-left) bound the pixels worth visiting.
void warpPerspective(const PixelPlane& source, const Rect& sourceExtent, const std::array<double, 9>& inverse,
                     const std::array<Point, 4>& corners, const PixelPlane& destination);

// Separable Lanczos-3 under (x, y) -> (x * scaleX, y * scaleY), widened by the reduction
// when shrinking; colour is clamped to 0 <= colour <= alpha. False when scratch memory
// cannot be had.
bool lanczosScale(const PixelPlane& source, double scaleX, double scaleY, const PixelPlane& destination);

}  // namespace pelmora::platform
