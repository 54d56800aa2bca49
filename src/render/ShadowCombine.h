#pragma once

#include <optional>
#include <vector>

#include "platform/Image.h"
#include "platform/Rect.h"
#include "render/RenderCache.h"

namespace pelmora {

// One rasterised cast and the opacity it is combined with.
struct FadedShadow {
    RenderCache::ShadowLayer layer;
    double opacity = 1;
};

// The casts combined in one pass into a full-resolution image of the union frame's size
// (outline units, its lower-left corner at the image's lower-left): each cast's alpha
// multiplied by its opacity, scaled back up by its reduction with linear interpolation
// (pixel centres, transparent beyond the cast's image), placed at its frame, and
// composited source-over onto the casts before it. Nothing when the size is not usable
// or the memory cannot be had.
std::optional<platform::Image> combineShadows(const std::vector<FadedShadow>& casts, const platform::Rect& unionFrame);

}  // namespace pelmora
