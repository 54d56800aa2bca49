#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "render/BalancePlan.h"

namespace pelmora {

// Evens out the background margins of an arriving screenshot: the wider side of each axis
// is trimmed to the narrower one and, when the border is one flat opaque colour, the
// content is padded back out to an even margin. Returns the image itself when there is
// nothing to balance, else a crop of it or a new padded bitmap. Never fails: anything that
// cannot be done leaves less changed.
platform::Image balanceEdges(const platform::Image& image);

// `crop` drawn over a bitmap of `fill` that is padX columns wider on the left and on the
// right and padY rows higher on the top and bottom, with `depth` bits per component.
// Nothing when the bitmap cannot be made.
std::optional<platform::Image> paddedImage(const platform::Image& crop, int padX, int padY,
                                           const RGBAColor& fill,
                                           platform::PixelDepth depth);

}  // namespace pelmora
