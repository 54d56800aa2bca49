#pragma once

#include <optional>
#include <vector>

#include "look/FrameStyle.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"
#include "render/RoundedRect.h"

namespace pelmora {

// The arithmetic behind every frame, in the units of the shot size it was made from (source
// pixels for every caller in the render engine). Origin at the framed shot's bottom-left
// corner, y upward: a bar on top lies above the screen, a stack's sheets peek out below it.
struct FrameGeometry {
    platform::Size framedSize;   // screenshot plus frame
    platform::Rect screenRect;   // the screenshot inside the framed shot; its size is the shot's
    platform::Rect barRect;      // title bar or tool bar; all zero for the other styles
    double unit = 1;             // geometric mean of the sides, never below 1; not rounded

    bool operator==(const FrameGeometry&) const = default;
};

namespace FrameRenderer {

// The geometry of a shot of the given size in the style. A side that is not positive counts
// as 0; frame dimensions are whole numbers of units.
FrameGeometry geometry(platform::Size size, FrameStyle style);

// The sheets behind a stacked shot, back sheet first; empty for every other style.
std::vector<platform::Rect> stackLayers(const FrameGeometry& geometry, FrameStyle style);

// The outline of a stacked shot in output pixels: back sheet, middle sheet and screen, each
// scaled by `scale` and rounded by `radius` (already in pixels, limited per rectangle); the
// outline is their union. Nothing for every other style: the caller uses its own outline.
std::optional<RoundedRects> outline(FrameStyle style, platform::Size size, double scale,
                                    double radius);

}  // namespace FrameRenderer

}  // namespace pelmora
