#pragma once

#include <optional>

#include "platform/geometry/Rect.h"
#include "platform/image/Image.h"

namespace pelmora {

// The opaque window inside a window capture that carries its own see-through margin, as
// most desktops capture a window with its drop shadow: whole pixels, origin at the
// top-left, y downwards. Framing such a shot whole would put the rim, the shadow and the
// rounded clip round the see-through box instead of the window.
//
// A shot counts only when all of these hold:
//  - the outermost row and column on every side are at most a quarter opaque, so the
//    margin fades out as a shadow does;
//  - the fully opaque pixels have a bounding box that keeps off every edge of the shot and
//    spans at least half its width and half its height;
//  - that box is fully opaque except in its four corners, where a rounded corner may be
//    cut away: the cut is measured along the box's outer rows and columns and may reach at
//    most a quarter of the box's shorter side.
// Nothing otherwise, and for a shot under 3 pixels on a side.
std::optional<platform::Rect> opaqueWindowRect(const platform::Image& image);

}  // namespace pelmora
