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

        // How many of `points` the kind uses, and where the element ends: the last of them
        // (the origin for a close).
        int pointCount() const {
            switch (kind) {
                case Kind::moveTo:
                case Kind::lineTo: return 1;
                case Kind::quadTo: return 2;
                case Kind::curveTo: return 3;
                case Kind::close: return 0;
            }
            return 0;
        }
        Point end() const {
            const int count = pointCount();
            return count > 0 ? points[count - 1] : Point{};
        }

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
    // A closed rectangle with circular corners of `radius`, limited to half of each side,
    // from the start of its bottom edge (y up) counter-clockwise; each corner is one cubic
    // quarter circle. A radius of 0 or less (or NaN) gives addRect's plain rectangle.
    void addRoundedRect(const Rect& rect, double radius);
    // The closed ellipse inscribed in the rectangle: four cubic curves, counter-clockwise
    // from the middle of the right side.
    void addEllipse(const Rect& boundingRect);
    void addPath(const Path& other);
    // Appends `other` with every point it uses carried through `map`. Curves stay curves
    // with mapped control points, which is exact only for an affine map.
    template <typename Map>
    void addMapped(const Path& other, Map&& map);
    // This path with every point carried through `map`, as addMapped does.
    template <typename Map>
    Path mapped(Map&& map) const;

    // Room for `count` elements in all, for a caller that knows how many it will add.
    void reserve(std::size_t count) { elements_.reserve(count); }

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
    void addRoundedCorners(const Rect& rect, double cornerWidth, double cornerHeight);
    // Appends an element taken from a path that starts with a move, keeping the current
    // point and the subpath start as the builders above would.
    void append(const Element& element);

    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

template <typename Map>
void Path::addMapped(const Path& other, Map&& map) {
    for (Element e : other.elements_) {
        for (int i = 0; i < e.pointCount(); ++i) e.points[i] = map(e.points[i]);
        append(e);
    }
}

template <typename Map>
Path Path::mapped(Map&& map) const {
    Path out;
    out.reserve(elements_.size());
    out.addMapped(*this, map);
    return out;
}

}  // namespace pelmora::platform
