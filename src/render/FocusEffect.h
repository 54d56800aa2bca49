#pragma once

#include <optional>

#include "platform/filters/FilterImage.h"
#include "render/FocusLayout.h"
#include "render/RenderLayout.h"

namespace pelmora {

// A grey mask of W x H pixels: white outside the focus area, black inside it (a rounded
// rectangle with corners of 0.12 of its shorter side, or an ellipse), its edge softened by
// a Gaussian of the feather with the image border held white. Nothing for a size that is
// not positive or a bitmap that cannot be made.
std::optional<platform::FilterImage> focusMask(const FocusLayout& focus, int width, int height);

// The same mask drawn only around `part` (the part grown by the feather's reach): equal to
// the whole mask over `part`, so a large image can be focused a band at a time without a
// mask of its whole size.
std::optional<platform::FilterImage> focusMask(const FocusLayout& focus, int width, int height,
                                               const platform::Rect& part);

// The whole pixels of the mask that the mask of `part` is drawn from: `part` grown by the
// feather's reach and started on a whole multiple of 16 pixels, within the mask.
platform::Rect focusMaskPart(const FocusLayout& focus, int width, int height, const platform::Rect& part);

// The mask drawn over the whole pixels `drawn` only, moved so that `drawn` starts at the
// origin: equal to the whole mask there wherever `drawn` holds the feather's reach around it.
std::optional<platform::FilterImage> focusMaskIn(const FocusLayout& focus, int width, int height,
                                                 const platform::Rect& drawn);

// The image kept sharp inside the layout's focus area and blurred and dimmed outside it,
// mixed across the feathered edge. Lazy: nothing is evaluated until the caller renders.
// Returns the image as it is without a focus layout or when no mask can be made.
platform::FilterImage applyFocus(const platform::FilterImage& image, const RenderLayout& layout);

// What applyFocus does with a mask made beforehand. The blur holds the edge pixels of the
// image's own extent, so a part of a larger image comes out right wherever it has the
// blur's reach of pixels around it.
platform::FilterImage focused(const platform::FilterImage& image, const FocusLayout& focus,
                              const platform::FilterImage& mask);

}  // namespace pelmora
