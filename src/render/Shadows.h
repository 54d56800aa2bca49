#pragma once

#include <vector>

#include "look/ShadowCast.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Rect.h"
#include "render/RenderCache.h"
#include "render/RenderLayout.h"

namespace pelmora {

// Without a cache the full-resolution shadow is combined and drawn about this many pixels at a time.
inline constexpr double shadowBandPixels = 4'000'000;

// One cast rasterised: the outline's silhouette moved by the cast's offset, blurred and
// painted in the cast's colour, at a resolution reduced by up to 4 for heavy blurs, with
// room around the outline for the offset and the blur. Throws contextCreationFailed (with
// the reduced pixel size) for an empty outline or a bitmap that cannot be made.
RenderCache::ShadowLayer shadowImage(const ShadowCast& cast, const platform::Path& outline);

// Every cast rasterised (at once on the render pool, through the cache's shadows shelf when
// one is given, without the opacity so that fading reuses it) and combined, later casts over earlier ones, into one
// full-resolution image covering the union of their frames. Throws contextCreationFailed.
RenderCache::ShadowLayer shadowLayer(const std::vector<ShadowCast>& casts, const platform::Path& outline,
                                     RenderCache* cache);

// Draws the shadow of the outline (in the shot layer's space) under the shot's place on the
// canvas: the casts that can show combined into one layer (fetched from or stored in the
// cache when one is given; without a cache combined and copied band by band, never whole)
// and copied at a whole-pixel position. Nothing is drawn when no cast has an offset or a
// blur. Throws contextCreationFailed: before anything is drawn when a cast cannot be
// rasterised, part way when a band of the uncached layer cannot be made.
void drawShadows(const std::vector<ShadowCast>& casts, const platform::Path& outline,
                 platform::GraphicsContext& context, const RenderLayout& layout, RenderCache* cache,
                 double bandPixels = shadowBandPixels);

}  // namespace pelmora
