#pragma once

#include <vector>

#include <QPainterPath>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace pelmora::platform {

// How the inside of a path is found: non-zero winding (what every fill and clip uses
// unless a caller asks otherwise) or even-odd.
enum class FillRule { winding, evenOdd };

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// A vector path in whatever space its user draws in, kept as the list of its elements.
// Equality is exact, element by element and coordinate by coordinate, because cache keys
// compare outlines and QPainterPath's own comparison is fuzzy.
class Path {
public:
    struct Element {
        enum class Kind { moveTo, lineTo, quadTo, curveTo, close };
        Kind kind = Kind::moveTo;
        // moveTo and lineTo use points[0]; quadTo points[0] (control) and points[1] (end);
        // curveTo points[0], points[1] (controls) and points[2] (end); close none. Unused
        // points stay at the origin, so equal paths have equal elements.
        Point points[3] = {};

        bool operator==(const Element&) const = default;
    };

    Path() = default;

    static Path rect(const Rect& rect);
    // A rectangle with elliptical corners of radii (cornerWidth, cornerHeight), each
    // limited to half the side it lies on; radii of 0 give a plain rectangle.
    static Path roundedRect(const Rect& rect, double cornerWidth, double cornerHeight);
    static Path ellipse(const Rect& boundingRect);

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    // A circular arc around `center` from angle `start` to `end` (radians, counter-clockwise
    // from the x axis in a y-up space), turning counter-clockwise unless `clockwise`.
    // Joins the current point with a line, or starts a subpath when there is none.
    void arc(Point center, double radius, double start, double end, bool clockwise);
    void close();
    void addRect(const Rect& rect);
    void addPath(const Path& other);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The last point added, or nothing for an empty path.
    bool hasCurrentPoint() const { return !elements_.empty(); }
    Point currentPoint() const { return current_; }

    // The smallest rectangle holding every point of the path's lines and curves (not of
    // its control points); an empty rectangle at the origin for an empty path.
    Rect boundingBox() const;

    // The outline of this path stroked with a line of `width`: a closed path that fills,
    // by non-zero winding, the area the stroke would paint.
    Path stroked(double width, LineCap cap = LineCap::butt, LineJoin join = LineJoin::miter,
                 double miterLimit = 10) const;

    // The boundary of the area this path fills by non-zero winding, as closed polygons that
    // do not overlap: subpaths that overlap merge into one outline. Curves become straight
    // segments within a small fraction of a unit of the curve.
    Path unitedOutline() const;

    QPainterPath toQPainterPath(FillRule rule = FillRule::winding) const;
    static Path fromQPainterPath(const QPainterPath& path);

    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace pelmora::platform
