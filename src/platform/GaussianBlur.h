#pragma once

#include "platform/Image.h"

namespace pelmora::platform {

// What lies beyond a bitmap's edges while blurring: nothing, or its outermost rows and
// columns repeated without limit.
enum class BlurEdges { transparent, replicate };

// Blurs an 8-bit premultiplied RGBA buffer in place with a normalised Gaussian of
// standard deviation `sigma` pixels. A sigma that is not positive and finite leaves it as is.
void gaussianBlur(ImageBuffer& buffer, double sigma, BlurEdges edges);

}  // namespace pelmora::platform
