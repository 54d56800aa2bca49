#pragma once

#include <vector>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace pelmora {

// One element of an outline, as a drawing path would hold it. Outlines are handed around
// as element lists so they can be carried through a perspective mapping element by element.
struct PathElement {
    enum class Kind {
        moveTo,        // point: the start of a subpath
        lineTo,        // point: the end of a straight segment
        quadCurveTo,   // control1, then point: a quadratic Bézier
        curveTo,       // control1, control2, then point: a cubic Bézier
        close,         // ends the current subpath; no points
    };

    Kind kind = Kind::moveTo;
    platform::Point point;
    platform::Point control1;
    platform::Point control2;

    static PathElement moveTo(platform::Point p) { return {Kind::moveTo, p, {}, {}}; }
    static PathElement lineTo(platform::Point p) { return {Kind::lineTo, p, {}, {}}; }
    static PathElement quadCurveTo(platform::Point control, platform::Point p) {
        return {Kind::quadCurveTo, p, control, {}};
    }
    static PathElement curveTo(platform::Point c1, platform::Point c2, platform::Point p) {
        return {Kind::curveTo, p, c1, c2};
    }
    static PathElement close() { return {Kind::close, {}, {}, {}}; }

    bool operator==(const PathElement&) const = default;
};

using PathElements = std::vector<PathElement>;

// A closed rounded rectangle, counter-clockwise from the start of its bottom edge, each
// corner a quarter ellipse of one cubic curve. The radius is limited to half of each side;
// a radius of 0 or less (or NaN) gives square corners without curves.
void appendRoundedRect(PathElements& path, const platform::Rect& rect, double radius);

// The closed ellipse inscribed in the rectangle: four cubic curves, counter-clockwise from
// the middle of the right side.
void appendEllipse(PathElements& path, const platform::Rect& rect);

// Every point of every element moved through the function (the curves' control points too,
// which is exact for an affine function).
template <typename F>
PathElements transformedPoints(const PathElements& path, F&& f) {
    PathElements out;
    out.reserve(path.size());
    for (PathElement e : path) {
        e.point = f(e.point);
        e.control1 = f(e.control1);
        e.control2 = f(e.control2);
        out.push_back(e);
    }
    return out;
}

}  // namespace pelmora

#include "platform/graphics/Path.h"

namespace pelmora {

// The outline as a drawing path, element for element.
platform::Path makePath(const PathElements& elements);

}  // namespace pelmora
