/*
 * Keeps a path as a list of elements, with the current point and the subpath start updated by
 * every builder so later calls know where to continue. Rectangles, rounded rectangles, ellipses
 * and arcs are all built from moveTo, lineTo and cubic curveTo, using the kappa or tangent
 * formulas for the curves. Qt is used only for bounding boxes, stroking and merging. Those go
 * through toQPainterPath, let Qt work, then read the result back with fromQPainterPath.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainterPathStroker>
#include <QTransform>

namespace pelmora::platform {

namespace {

// Control-point distance of a cubic quarter ellipse, as a fraction of the radius.
constexpr double kappa = 0.5522847498307936;

// The return after the switch covers a value cast from outside the enum; the same holds in qtJoin.
Qt::PenCapStyle qtCap(LineCap cap) {
    switch (cap) {
        case LineCap::butt: return Qt::FlatCap;
        case LineCap::round: return Qt::RoundCap;
        case LineCap::square: return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle qtJoin(LineJoin join) {
    switch (join) {
        case LineJoin::miter: return Qt::SvgMiterJoin;
        case LineJoin::round: return Qt::RoundJoin;
        case LineJoin::bevel: return Qt::BevelJoin;
    }
    return Qt::SvgMiterJoin;
}

Point toPoint(const QPointF& p) { return {p.x(), p.y()}; }
QPointF toQt(Point p) { return {p.x, p.y}; }

}  // namespace

Path Path::rect(const Rect& r) {
    Path path;
    path.addRect(r);
    return path;
}

Path Path::roundedRect(const Rect& r, double cornerWidth, double cornerHeight) {
    Path path;
    // The max with 0 keeps clamp's upper bound from falling below its lower bound for a rectangle
    // of negative size. For a 10 by 4 rectangle with corners 8 and 3, the corners become 5 and 2.
    path.addRoundedCorners(r, std::clamp(cornerWidth, 0.0, std::max(0.0, r.width() / 2)),
                           std::clamp(cornerHeight, 0.0, std::max(0.0, r.height() / 2)));
    return path;
}

Path Path::ellipse(const Rect& r) {
    Path path;
    path.addEllipse(r);
    return path;
}

void Path::moveTo(Point p) {
    elements_.push_back({Element::Kind::moveTo, {p}});
    current_ = subpathStart_ = p;
}

void Path::lineTo(Point p) {
    // With no current point, a line starts a subpath at its end instead, so a path never begins
    // with a line.
    if (!hasCurrentPoint()) return moveTo(p);
    elements_.push_back({Element::Kind::lineTo, {p}});
    current_ = p;
}

void Path::quadTo(Point control, Point end) {
    // A curve with no current point starts its subpath at its first control point.
    if (!hasCurrentPoint()) moveTo(control);
    elements_.push_back({Element::Kind::quadTo, {control, end}});
    current_ = end;
}

void Path::curveTo(Point control1, Point control2, Point end) {
    if (!hasCurrentPoint()) moveTo(control1);
    elements_.push_back({Element::Kind::curveTo, {control1, control2, end}});
    current_ = end;
}

void Path::arc(Point center, double radius, double start, double end, bool clockwise) {
    // Non-finite input adds nothing, and a negative radius is taken by its size.
    if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(end)) return;
    const double r = std::abs(radius);
    auto at = [&](double angle) { return Point{center.x + r * std::cos(angle), center.y + r * std::sin(angle)}; };
    if (hasCurrentPoint()) lineTo(at(start));
    else moveTo(at(start));

    constexpr double turn = 2 * std::numbers::pi;
    double sweep = end - start;
    // The sweep is turned to the requested direction and capped at one full turn. A clockwise arc
    // from 0 to π/2 gives π/2 − 2π = −3π/2; a counter-clockwise arc from 0 to −π/2 gives 3π/2.
    // Equal angles keep a sweep of 0.
    if (clockwise) {
        if (sweep > 0) sweep -= turn * std::ceil(sweep / turn);
        sweep = std::max(sweep, -turn);
    } else {
        if (sweep < 0) sweep += turn * std::ceil(-sweep / turn);
        sweep = std::min(sweep, turn);
    }
    // Cubic pieces of at most a quarter turn keep the radius error below 0.03 %.
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // The tangent length of a circular cubic; a quarter-turn step gives about 0.5523 r, the kappa
    // above. A negative step makes k negative, which turns the tangents around for clockwise arcs.
    const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
    double a = start;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const Point p0 = at(a), p3 = at(b);
        // Each control point lies along the circle's tangent (−sin, cos): forward from the piece's
        // start point, backward from its end point.
        curveTo({p0.x - k * std::sin(a), p0.y + k * std::cos(a)},
                {p3.x + k * std::sin(b), p3.y - k * std::cos(b)}, p3);
        a = b;
    }
}

void Path::close() {
    // Closing an empty path does nothing.
    if (!hasCurrentPoint()) return;
    elements_.push_back({Element::Kind::close, {}});
    current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
    // A NaN radius fails the radius > 0 test and becomes 0, giving a plain rectangle.
    const double limited = radius > 0 ? std::min({radius, r.width() / 2, r.height() / 2}) : 0;
    addRoundedCorners(r, limited, limited);
}

// Corner sizes already limited to the sides; a size that is not positive gives a rectangle.
void Path::addRoundedCorners(const Rect& r, double cw, double ch) {
    // The negated comparisons also send NaN sizes to the plain rectangle.
    if (!(cw > 0) || !(ch > 0)) return addRect(r);
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    const double kx = kappa * cw, ky = kappa * ch;
    // Starts just past the bottom-left corner and runs counter-clockwise in a y-up space, with one
    // cubic per corner.
    moveTo({x0 + cw, y0});
    lineTo({x1 - cw, y0});
    curveTo({x1 - cw + kx, y0}, {x1, y0 + ch - ky}, {x1, y0 + ch});
    lineTo({x1, y1 - ch});
    curveTo({x1, y1 - ch + ky}, {x1 - cw + kx, y1}, {x1 - cw, y1});
    lineTo({x0 + cw, y1});
    curveTo({x0 + cw - kx, y1}, {x0, y1 - ch + ky}, {x0, y1 - ch});
    lineTo({x0, y0 + ch});
    curveTo({x0, y0 + ch - ky}, {x0 + cw - kx, y0}, {x0 + cw, y0});
    close();
}

void Path::addEllipse(const Rect& r) {
    const double rx = r.width() / 2, ry = r.height() / 2;
    const double cx = r.midX(), cy = r.midY();
    const double kx = kappa * rx, ky = kappa * ry;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addPath(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // Appending an empty path leaves the current point and the subpath start as they were.
    if (other.hasCurrentPoint()) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
    }
}

void Path::append(const Element& e) {
    elements_.push_back(e);
    switch (e.kind) {
        case Element::Kind::moveTo: current_ = subpathStart_ = e.points[0]; break;
        // A close returns the current point to the subpath's start, as close() does.
        case Element::Kind::close: current_ = subpathStart_; break;
        default: current_ = e.end(); break;
    }
}

Rect Path::boundingBox() const {
    // An empty path returns the default Rect without building a Qt path.
    if (isEmpty()) return {};
    // Qt bounds cubic curves by their extrema, not by their control points.
    const QRectF box = toQPainterPath().boundingRect();
    return {box.x(), box.y(), box.width(), box.height()};
}

Path Path::stroked(double width, LineCap cap, LineJoin join, double miterLimit) const {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(qtCap(cap));
    stroker.setJoinStyle(qtJoin(join));
    // Our limit is the ratio of the miter's length to the line width, past which the join
    // is bevelled. Qt's SVG miter join means exactly that; its plain miter join would cut
    // the point off at the limit instead.
    stroker.setMiterLimit(miterLimit);
    // Qt computes the stroke outline, and the result is read back into elements.
    return fromQPainterPath(stroker.createStroke(toQPainterPath()));
}

Path Path::unitedOutline() const {
    // Merging flattens curves at about one unit; done at 16 times the size, the polygons
    // stay within a small fraction of a unit of the arcs.
    constexpr double fine = 16;
    // Simplifying the enlarged path merges overlapping subpaths into non-overlapping polygons;
    // scaling back by 1/16 returns it to user space.
    const QPainterPath merged = QTransform::fromScale(fine, fine).map(toQPainterPath()).simplified();
    return fromQPainterPath(QTransform::fromScale(1 / fine, 1 / fine).map(merged));
}

QPainterPath Path::toQPainterPath(FillRule rule) const {
    QPainterPath path;
    // The fill rule only matters to Qt operations that read it; bounds, stroking and merging use
    // the default, winding.
    path.setFillRule(rule == FillRule::winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const Element& e : elements_) {
        switch (e.kind) {
            case Element::Kind::moveTo: path.moveTo(toQt(e.points[0])); break;
            case Element::Kind::lineTo: path.lineTo(toQt(e.points[0])); break;
            case Element::Kind::quadTo: path.quadTo(toQt(e.points[0]), toQt(e.points[1])); break;
            case Element::Kind::curveTo:
                path.cubicTo(toQt(e.points[0]), toQt(e.points[1]), toQt(e.points[2]));
                break;
            case Element::Kind::close: path.closeSubpath(); break;
        }
    }
    return path;
}

Path Path::fromQPainterPath(const QPainterPath& qpath) {
    Path path;
    for (int i = 0; i < qpath.elementCount(); ++i) {
        const QPainterPath::Element e = qpath.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement: path.moveTo(toPoint(e)); break;
            case QPainterPath::LineToElement: path.lineTo(toPoint(e)); break;
            case QPainterPath::CurveToElement:
                // Qt stores a cubic as one CurveToElement followed by two CurveToDataElements; all
                // three are read and the index skips past them. A curve cut short before its data
                // elements is dropped.
                if (i + 2 < qpath.elementCount()) {
                    path.curveTo(toPoint(e), toPoint(qpath.elementAt(i + 1)), toPoint(qpath.elementAt(i + 2)));
                    i += 2;
                }
                break;
            // Data elements are already consumed by the curve case above, so reaching one here
            // adds nothing.
            case QPainterPath::CurveToDataElement: break;
        }
    }
    return path;
}

}  // namespace pelmora::platform
