#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "platform/geometry/Rect.h"

namespace pelmora::platform {

// The part of `image` inside `rect`, a rectangle in the image's pixels with the origin at
// its top-left corner and y downward (the way bitmaps are cropped), rounded outward to
// whole pixels and cut to the image; the image itself when that is all of it. Nothing
// when nothing of the image is left or a coordinate is not a number.
std::optional<Image> croppedImage(const Image& image, const Rect& rect);

}  // namespace pelmora::platform
