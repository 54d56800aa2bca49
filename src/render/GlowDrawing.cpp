/*
 * Turns a glow layout into a white radial gradient painted around its centre, with the context
 * state restored afterwards.
 */
#include "render/GlowDrawing.h"

namespace pelmora {

using platform::Color;
using platform::Gradient;

Gradient glowGradient(double strength) {
    return Gradient{{{0, Color{1, 1, 1, strength}},
                     {0.55, Color{1, 1, 1, 0.28 * strength}},
                     {1, Color{1, 1, 1, 0}}}};
}

void drawGlow(platform::GraphicsContext& context, const GlowLayout& glow) {
    // Negated tests so a NaN strength or radius also draws nothing.
    if (!(glow.strength > 0) || !(glow.radius > 0)) return;
    const platform::GraphicsStateGuard saved(context);
    context.setBlendMode(platform::BlendMode::normal);
    context.drawRadialGradient(glowGradient(glow.strength), glow.center, 0, glow.center, glow.radius,
                               platform::GradientExtension::none());
}

}  // namespace pelmora
