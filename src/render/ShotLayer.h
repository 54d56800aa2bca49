#pragma once

#include <cstdint>
#include <optional>

#include "look/BeautifySettings.h"
#include "look/FrameStyle.h"
#include "platform/filters/FilterImage.h"
#include "platform/image/Image.h"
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

// A layer larger than this many pixels is rendered in bands of about this many.
inline constexpr double layerBandPixels = 4'000'000;
// Fewer rows than this per band would redo too much of the blur and resampling margins.
inline constexpr std::int64_t minimumBandRows = 64;

// The settings with everything the shot surface does not depend on set to a fixed neutral
// value, so that changing any of those finds the same surface: only the corner radius,
// the frame, the border and the rim are kept.
BeautifySettings surfaceSettings(const BeautifySettings& settings);

// The shot layer in output pixels: the surface size for a flat shot, the projected size (the
// layout's shot rectangle) for a tilted one, which is composed at twice the scale and brought
// down with Lanczos resampling, or at the scale itself when the doubled pass cannot be made.
// Surfaces are kept in `cache` when one is given. A layer of more than `bandPixels` pixels is
// evaluated band by band. Throws RenderError.
platform::Image renderShotLayer(const platform::Image& source, const BeautifySettings& settings,
                                double scale, std::optional<double> aspect, RenderCache* cache,
                                double bandPixels = layerBandPixels);

// The stages of the shot layer as a lazy image whose extent starts at the origin and has the
// projection's size (tilted) or the surface size (flat). Throws RenderError.
platform::FilterImage composeShot(const platform::Image& source, const RenderLayout& layout,
                                  FrameStyle frame, const std::optional<SurfaceSlot>& slot);

// The stages before the perspective warp: the surface, lit and focused, with the surface's
// extent. Throws RenderError.
platform::FilterImage composeFlat(const platform::Image& source, const RenderLayout& layout,
                                  FrameStyle frame, const std::optional<SurfaceSlot>& slot);

// The screenshot in its frame chrome at the surface size less the border, always kept in the
// shared render cache. Throws RenderError.
platform::Image framedShot(const platform::Image& source, const RenderLayout& layout, FrameStyle frame);

// The rectangle (0, 0, size) of a layer's filter image as one bitmap, rendered band by band
// when it has more than `bandPixels` pixels. Throws contextCreationFailed with the size.
platform::Image renderLayerRect(const platform::FilterImage& image, platform::Size size, double bandPixels);

// The image's extent mapped onto the projected quadrilateral and cropped to the projection's
// size. Throws perspectiveUnavailable when the warp gives no image.
platform::FilterImage warpPerspective(const platform::FilterImage& image,
                                      const PerspectiveProjection& projection);

}  // namespace pelmora
