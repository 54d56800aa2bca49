// The mappings between the editor's stage and the flat screenshot that the focus tools use.
#include <algorithm>

#include "render/RenderLayout.h"

namespace pelmora {

using platform::Path;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// For example, a focus area of 200×100 gets rounded corners of radius 12.
constexpr double outlineCorner = 0.12;   // of the focus area's shorter side
constexpr int segmentsPerCurve = 8;      // when an outline is carried through the projection

bool hasArea(Size s) { return s.width > 0 && s.height > 0; }

}  // namespace

// Maps a stage point, whose y grows downward, to unit coordinates of the flat screenshot, with 0,0
// at its top-left. For example, with a 400×300 stage and an 800×600 canvas, the stage point 200,75
// becomes canvas point 400,450. The shot's origin is then subtracted, the projection is undone
// when there is one, and the result is divided by screenRect.
std::optional<Point> RenderLayout::shotPoint(Point stagePoint, Size stageSize) const {
    // Written as "not above 0" so a NaN size gives no point either.
    if (!hasArea(stageSize) || !(screenRect.width() > 0) || !(screenRect.height() > 0)) {
        return std::nullopt;
    }
    const double canvasX = canvasSize.width * stagePoint.x / stageSize.width;
    // The canvas y grows upward, so the stage y is flipped here.
    const double canvasY = canvasSize.height * (1 - stagePoint.y / stageSize.height);
    Point q{canvasX - shotRect.minX(), canvasY - shotRect.minY()};
    if (projection) {
        const std::optional<Point> flat = projection->unitPoint(q, sourcePixelSize);
        // A point that has no preimage under the projection, such as one outside the tilted shot,
        // gives no point.
        if (!flat) return std::nullopt;
        q = *flat;
    }
    // The y is flipped back so that 0 is the top edge of the screen.
    return Point{(q.x - screenRect.minX()) / screenRect.width(),
                 1 - (q.y - screenRect.minY()) / screenRect.height()};
}

Path RenderLayout::focusOutline(const FocusSettings& focus, Size stageSize) const {
    // A canvas without area gives an empty path, which also keeps the divisions below from
    // dividing by zero.
    if (!hasArea(canvasSize)) return {};
    const Rect area = FocusLayout::areaIn(focus, screenRect);
    Path path;
    if (focus.shape == FocusSettings::Shape::circle) {
        path.addEllipse(area);
    } else {
        path.addRoundedRect(area, outlineCorner * std::min(area.width(), area.height()));
    }
    // The outline is built in the flat box's pixels and, under a tilt, carried through the
    // projection with its curves flattened.
    if (projection) path = projection->mappedPath(path, sourcePixelSize, segmentsPerCurve);

    const double sx = stageSize.width / canvasSize.width;
    const double sy = stageSize.height / canvasSize.height;
    const double left = shotRect.minX(), bottom = shotRect.minY(), stageHeight = stageSize.height;
    // The map moves from shot-layer pixels to canvas pixels, scales to the stage and flips y so
    // that y grows downward.
    return path.mapped([&](Point p) {
        return Point{sx * (p.x + left), stageHeight - sy * (p.y + bottom)};
    });
}

std::vector<Point> RenderLayout::focusHandles(const FocusSettings& focus, Size stageSize) const {
    if (!hasArea(canvasSize)) return {};
    const Rect a = FocusLayout::areaIn(focus, screenRect);
    // Eight handles, the four corners and four edge midpoints, listed in order around the area
    // starting at the min corner.
    std::vector<Point> points{{a.minX(), a.minY()}, {a.midX(), a.minY()}, {a.maxX(), a.minY()},
                              {a.maxX(), a.midY()}, {a.maxX(), a.maxY()}, {a.midX(), a.maxY()},
                              {a.minX(), a.maxY()}, {a.minX(), a.midY()}};
    for (Point& p : points) {
        // Single points need no segmenting, so each one is projected directly and then taken to
        // stage coordinates, just as focusOutline does.
        if (projection) p = projection->mapped(p, sourcePixelSize);
        p = {(p.x + shotRect.minX()) * stageSize.width / canvasSize.width,
             stageSize.height - (p.y + shotRect.minY()) * stageSize.height / canvasSize.height};
    }
    return points;
}

}  // namespace pelmora
