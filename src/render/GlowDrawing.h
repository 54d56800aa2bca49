#pragma once

#include "look/GlowLayout.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

namespace pelmora {

// The glow's white ramp for a strength: alpha s at the centre, 0.28 s at 55 % of the radius,
// nothing at the radius.
platform::Gradient glowGradient(double strength);

// Paints the glow as a radial gradient around its centre, source-over, nothing beyond its
// radius. Draws nothing without strength or radius. The context's state is left as it was.
void drawGlow(platform::GraphicsContext& context, const GlowLayout& glow);

}  // namespace pelmora
