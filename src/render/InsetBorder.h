#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "platform/image/Image.h"
#include "render/RenderLayout.h"

// The border around the framed shot: a band of the layout's inset width in the inset
// colour, or continued from the shot's own edge.
namespace pelmora {

// The framed shot (of the surface size less the border on each side) inside its border, on
// a bitmap of the surface size, clipped to corners that follow the surface's. The shot
// itself when the layout has no border. Throws RenderError::contextCreationFailed.
platform::Image drawInset(const platform::Image& shot, const RenderLayout& layout);

// Fills the whole surface-sized context with the shot's edge colour, continued outward from
// the shot when its edge is quiet. Returns false, having drawn nothing, when the shot is too
// small to sample or gives no edge colour.
bool matchEdgeFill(const platform::Image& shot, const RenderLayout& layout,
                   platform::GraphicsContext& context);

}  // namespace pelmora
