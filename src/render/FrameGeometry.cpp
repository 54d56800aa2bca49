/*
 * Computes the framed size and where the screenshot and the bar sit for each frame style, all
 * scaled from one unit derived from the shot's size. stackLayers derives the two sheets behind a
 * stacked shot from that geometry. outline turns the sheets and the shot into rounded rectangles
 * at a given scale.
 */
#include "render/FrameGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::Rect;
using platform::roundHalfAway;
using platform::Size;

namespace FrameRenderer {

namespace {

// Frame dimensions as fractions of the unit.
constexpr double windowBar = 0.052;
constexpr double browserBar = 0.09;
constexpr double stackDrop = 0.05;
constexpr double glassMargin = 0.026;

Rect scaled(const Rect& r, double k) {
    return {r.minX() * k, r.minY() * k, r.width() * k, r.height() * k};
}

}  // namespace

FrameGeometry geometry(Size size, FrameStyle style) {
    // Written as "not above 0" so a NaN side counts as 0 too.
    const double w = size.width > 0 ? size.width : 0;
    const double h = size.height > 0 ? size.height : 0;
    // The unit is the geometric mean of the sides, each at least 1: 1600 x 900 gives 1200.
    const double u = std::sqrt(std::max(w, 1.0) * std::max(h, 1.0));

    FrameGeometry g{{w, h}, {0, 0, w, h}, {}, u};
    switch (style) {
    case FrameStyle::none:
        break;
    case FrameStyle::window:
    case FrameStyle::browser: {
        // At unit 1200 a window bar is 62.4, rounded to 62, and a browser bar is 108.
        const double bar = roundHalfAway((style == FrameStyle::window ? windowBar : browserBar) * u);
        g.framedSize = {w, h + bar};
        // The bar starts where the shot ends, at y = h, and spans the full width.
        g.barRect = {0, h, w, bar};
        break;
    }
    case FrameStyle::stack: {
        const double drop = roundHalfAway(stackDrop * u);
        g.framedSize = {w, h + drop};
        // The shot is raised by the drop, leaving room below it for the sheets.
        g.screenRect = {0, drop, w, h};
        break;
    }
    case FrameStyle::glass: {
        // At unit 1200 the margin is 31.2, rounded to 31, so 1600 x 900 becomes 1662 x 962.
        const double m = roundHalfAway(glassMargin * u);
        g.framedSize = {w + 2 * m, h + 2 * m};
        g.screenRect = {m, m, w, h};
        break;
    }
    }
    return g;
}

std::vector<Rect> stackLayers(const FrameGeometry& geometry, FrameStyle style) {
    if (style != FrameStyle::stack) return {};
    const Rect& s = geometry.screenRect;
    const double half = 0.5 * s.minY();
    // The back sheet starts at y 0 and the middle one half a drop higher; the insets of 0.08 and
    // 0.04 on each side centre them under the shot.
    const Rect back{s.minX() + 0.08 * s.width(), s.minY() - 2 * half, 0.84 * s.width(), s.height()};
    const Rect middle{s.minX() + 0.04 * s.width(), s.minY() - half, 0.92 * s.width(), s.height()};
    return {back, middle};
}

std::optional<RoundedRects> outline(FrameStyle style, Size size, double scale, double radius) {
    if (style != FrameStyle::stack) return std::nullopt;
    const FrameGeometry g = geometry(size, FrameStyle::stack);
    std::vector<Rect> rects = stackLayers(g, FrameStyle::stack);
    // The shot comes last, after the back and middle sheets.
    rects.push_back(g.screenRect);

    RoundedRects out;
    out.reserve(rects.size());
    for (const Rect& r : rects) out.push_back(RoundedRect::fitting(scaled(r, scale), radius));
    return out;
}

}  // namespace FrameRenderer

}  // namespace pelmora
