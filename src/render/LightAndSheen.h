#pragma once

#include <optional>

#include "platform/graphics/Gradient.h"
#include "platform/image/Image.h"
#include "render/RenderLayout.h"

namespace pelmora {

// The side of the light map in texels.
inline constexpr int lightMapSide = 64;
// The longest side of a light layer; the shot layer stretches it over the surface.
inline constexpr double lightLayerLimit = 512;

// How far a shot turned by pan and tilt (degrees) faces away from the viewer: 0 facing it,
// up to 1.
double sheenFactor(double pan, double tilt);

// The sheen band's white ramp for an alpha: 0, 0.3 a, a, 0.22 a, 0 at 0, 0.26, 0.44, 0.68, 1.
platform::Gradient sheenGradient(double alpha);

// The 64 x 64 light texture of the turned shot plane lit from a light on the view axis,
// for a shot of height-to-width ratio `aspect`: white where a texel gets more light than the
// average, black where less, alpha growing with the difference and the light strength.
// Fully transparent when no texel faces the light. Throws contextCreationFailed (64, 64).
platform::Image lightMap(double aspect, const RenderLayout& layout);

// The light and the sheen band of the layout's tilt for a W x H surface, drawn into a layer
// of at most 512 pixels on its long side. Nothing when there is neither light nor sheen,
// or the size is not positive. Throws contextCreationFailed with the layer's size.
std::optional<platform::Image> lightLayer(const RenderLayout& layout, double width, double height);

}  // namespace pelmora
