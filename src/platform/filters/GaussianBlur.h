#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "platform/filters/PixelPlane.h"

namespace pelmora::platform {

// What lies beyond a bitmap's edges while blurring: nothing, or its outermost rows and
// columns repeated without limit.
enum class BlurEdges { transparent, replicate };

// Blurs an 8-bit premultiplied RGBA buffer in place with a normalised Gaussian of
// standard deviation `sigma` pixels. A sigma that is not positive and finite leaves it as is.
void gaussianBlur(ImageBuffer& buffer, double sigma, BlurEdges edges);

// How far, in whole pixels, the blur for `sigma` reaches on each side: 0 when it does
// nothing, none when sigma is too large to blur at all.
std::optional<int> gaussianBlurReach(double sigma);

// Writes into `destination` the blur of `source`, which is extended beyond its rectangle
// by `edges`. Both planes are in filter space; they may be the very same plane (in
// place) but must not overlap otherwise. False when the reach is out of bounds or
// scratch memory cannot be had, in which case `destination` is left unspecified.
bool gaussianBlur(const PixelPlane& source, const PixelPlane& destination, double sigma, BlurEdges edges);

}  // namespace pelmora::platform
