#pragma once

#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/graphics/Path.h"

namespace pelmora {

// A rectangle with rounded corners: one closed subpath of an outline. Outlines made of
// several (a stacked shot) are the union of their rounded rectangles.
struct RoundedRect {
    platform::Rect rect;
    double radius = 0;

    // The rectangle with the radius limited to half of its shorter side and not below 0
    // (NaN gives 0), so the corners always fit.
    static RoundedRect fitting(const platform::Rect& rect, double radius);

    // Appends this as a closed subpath (Path::addRoundedRect) of at most `pathElements`
    // elements: a move, four sides, four corners and the close.
    void addTo(platform::Path& path) const;
    static constexpr std::size_t pathElements = 10;

    bool operator==(const RoundedRect&) const = default;
};

using RoundedRects = std::vector<RoundedRect>;

// The union of the rounded rectangles as one path of closed subpaths, filled by non-zero
// winding: all run the same way, so overlaps stay filled.
platform::Path makePath(const RoundedRects& rects);

}  // namespace pelmora
