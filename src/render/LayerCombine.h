#pragma once

#include <optional>
#include <vector>

#include "platform/image/Image.h"
#include "platform/geometry/Rect.h"

namespace pelmora {

// A reduced layer to be combined: its image covers `frame` at `reduction` units per pixel,
// and its alpha is multiplied by `opacity`.
struct FadedLayer {
    platform::Image image;
    platform::Rect frame;
    double reduction = 1;
    double opacity = 1;
};

// The layers combined in one pass into a full-resolution image of the target frame's size
// (its lower-left corner at the image's lower-left): each layer faded by its opacity,
// scaled back up by its reduction with linear interpolation between pixel centres
// (transparent beyond its image), placed at its frame, and composited source-over onto the
// layers before it. Nothing when the size is not usable or the memory cannot be had.
// Does what the filter operations colour matrix, scale, translate and source-over do,
// without a full-size intermediate for each layer.
std::optional<platform::Image> combineLayers(const std::vector<FadedLayer>& layers, const platform::Rect& target);

}  // namespace pelmora
