/*
 * Builds outlines from rounded rectangles: fitting limits each radius, and makePath appends every
 * rectangle as a closed subpath of one path.
 */
#include "render/RoundedRect.h"

#include <algorithm>

#include "platform/graphics/Path.h"

namespace pelmora {

RoundedRect RoundedRect::fitting(const platform::Rect& rect, double radius) {
    // A radius of 30 on a 40 x 20 rectangle gives 10.
    const double limited = std::min({radius, rect.width() / 2, rect.height() / 2});
    return {rect, limited > 0 ? limited : 0};
}

void RoundedRect::addTo(platform::Path& path) const { path.addRoundedRect(rect, radius); }

platform::Path makePath(const RoundedRects& rects) {
    platform::Path path;
    path.reserve(rects.size() * RoundedRect::pathElements);
    for (const RoundedRect& r : rects) r.addTo(path);
    return path;
}

}  // namespace pelmora
