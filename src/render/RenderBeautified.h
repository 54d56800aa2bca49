#pragma once

#include <optional>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "platform/graphics/Path.h"
#include "render/RenderCache.h"
#include "render/RenderLayout.h"

namespace pelmora {

// The finished image of a screenshot in a composition, `scale` output pixels per source
// pixel, the canvas grown to `aspect` when one is given: backdrop, glow, shadows, the shot
// layer and grain, bottom to top, on a canvas of exactly the layout's canvas size. With
// `useCache` the shot layer is kept in and taken from the shared render cache, so changing
// only the padding, shadow, backdrop, grain or glow redraws just the canvas around it.
// Synchronous, safe on any thread. Throws RenderError; a failed render hands out no image.
platform::Image renderBeautified(const platform::Image& source, const BeautifySettings& settings,
                                 double scale, std::optional<double> aspect, bool useCache);

// The key of a render's shot layer: the clamped settings with padding, shadow, backdrop,
// grain and glow made neutral, since the layer does not depend on them.
RenderCache::LayerKey shotLayerKey(const platform::Image& source, const BeautifySettings& clamped,
                                   double scale, std::optional<double> aspect);

// The outline of the shot in the shot layer's own pixels: the flat outline, or that outline
// mapped through the projection with every curve as 8 straight segments.
platform::Path shotLayerOutline(const RenderLayout& layout);

}  // namespace pelmora
