#include "render/RoundedRect.h"

#include <algorithm>

#include "render/PathElement.h"

namespace pelmora {

RoundedRect RoundedRect::fitting(const platform::Rect& rect, double radius) {
    const double limited = std::min({radius, rect.width() / 2, rect.height() / 2});
    return {rect, limited > 0 ? limited : 0};
}

platform::Path makePath(const RoundedRects& rects) {
    PathElements elements;
    for (const RoundedRect& r : rects) appendRoundedRect(elements, r.rect, r.radius);
    return makePath(elements);
}

}  // namespace pelmora
