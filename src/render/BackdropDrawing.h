#pragma once

#include "look/Background.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// The two ends of a linear backdrop gradient through the centre of a rectangle. Angle 0
// runs from the bottom edge to the top, 90 from left to right; the lines across the
// gradient through the ends pass through opposite corners.
struct BackdropGradientEnds {
    platform::Point start;
    platform::Point end;

    bool operator==(const BackdropGradientEnds&) const = default;
};

BackdropGradientEnds backdropGradientStart(double angle, const platform::Rect& rect);

// Paints the backdrop over the rectangle (0, 0, size) of the context, which callers make the
// whole bitmap. Never fails: what cannot be made falls back to a plain colour or leaves the
// context as it was. Solid colours and gradients blend over what the context holds; a
// transparent backdrop clears it.
void drawBackdrop(const Background& background, platform::GraphicsContext& context, platform::Size size);

}  // namespace pelmora
