#pragma once

#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/image/Image.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Rect.h"
#include "render/RenderLayout.h"

// The surface clipped to its outline, with a thin rim along the inside of that outline:
// light towards the top, dark towards the bottom, scaled by the edge strength.
namespace pelmora {

// The image (of the surface size) clipped to the surface's outline, with the rim. Throws
// RenderError::contextCreationFailed.
platform::Image drawEdge(const platform::Image& image, const RenderLayout& layout);

// The whole-pixel rectangle `part` of what drawEdge gives, drawn without the rest, so a
// large surface can be made a band at a time. Throws RenderError::contextCreationFailed.
platform::Image drawEdge(const platform::Image& image, const RenderLayout& layout, const platform::Rect& part);

// The same from a piece of the surface's image whose lower-left pixel lies at the whole-pixel
// point `origin` of the surface; the surface is clear where the piece does not reach.
platform::Image drawEdge(const platform::Image& piece, platform::Point origin, const RenderLayout& layout,
                         const platform::Rect& part);

// The rim along the inside of a W x H surface; nothing without strength or width.
void strokeEdgeRim(platform::GraphicsContext& context, const RenderLayout& layout, double width,
                   double height);

// The rim of a stacked surface, along the outer boundary of the sheets and the shot.
void stackEdgeRim(platform::GraphicsContext& context, const RenderLayout& layout, double height);

// Four strips along the border of a W x H rectangle, `strip` wide (bottom, top, left,
// right, not overlapping), or the whole rectangle when no strip fits or `strip` is not finite.
std::vector<platform::Rect> edgeStrips(double width, double height, double strip);

// The surface's outline in its pixels: the union of the stacked sheets and the shot under
// the stack frame, the rounded surface otherwise. Filled by non-zero winding.
platform::Path surfaceOutline(const RenderLayout& layout);

}  // namespace pelmora
