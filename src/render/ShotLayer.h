#pragma once

#include <optional>

#include "look/BeautifySettings.h"
#include "look/FrameStyle.h"
#include "platform/FilterImage.h"
#include "platform/Image.h"
#include "render/PerspectiveProjection.h"
#include "render/RenderCache.h"
#include "render/RenderLayout.h"

// The screenshot as it finally stands on the canvas: framed, bordered, rimmed, lit, focused
// and turned in 3D, with transparent pixels around it.
namespace pelmora {

// Where a composition finds and keeps its shot surface.
struct SurfaceSlot {
    RenderCache& cache;
    RenderCache::LayerKey key;
};

// The settings with everything the shot surface does not depend on set to a fixed neutral
// value, so that changing any of those finds the same surface: only the corner radius,
// the frame, the border and the rim are kept.
BeautifySettings surfaceSettings(const BeautifySettings& settings);

// The shot layer in output pixels: the surface size for a flat shot, the projected size (the
// layout's shot rectangle) for a tilted one, which is composed at twice the scale and brought
// down with Lanczos resampling, or at the scale itself when the doubled pass cannot be made.
// Surfaces are kept in `cache` when one is given. Throws RenderError.
platform::Image renderShotLayer(const platform::Image& source, const BeautifySettings& settings,
                                double scale, std::optional<double> aspect, RenderCache* cache);

// The stages of the shot layer as a lazy image whose extent starts at the origin and has the
// projection's size (tilted) or the surface size (flat). Throws RenderError.
platform::FilterImage composeShot(const platform::Image& source, const RenderLayout& layout,
                                  FrameStyle frame, const std::optional<SurfaceSlot>& slot);

// The screenshot in its frame chrome at the surface size less the border, always kept in the
// shared render cache. Throws RenderError.
platform::Image framedShot(const platform::Image& source, const RenderLayout& layout, FrameStyle frame);

// The image's extent mapped onto the projected quadrilateral and cropped to the projection's
// size. Throws perspectiveUnavailable when the warp gives no image.
platform::FilterImage warpPerspective(const platform::FilterImage& image,
                                      const PerspectiveProjection& projection);

}  // namespace pelmora
