#pragma once

#include <optional>

#include "platform/image/Image.h"

namespace pelmora::platform {

// The image resampled to `width` x `height` pixels with 8 bits per component: where it
// shrinks each pixel is the average of the area it covers, where it grows pixels are
// interpolated. Nothing when the image is null, a side is not positive or memory runs out.
std::optional<Image> smoothlyScaled(const Image& image, int width, int height);

}  // namespace pelmora::platform
