/*
 * Builds outlines as lists of path elements: a rounded rectangle or an ellipse appended to a list,
 * with every corner or quarter made of one cubic curve using the kappa control distance. makePath
 * then replays such a list into a platform drawing path, one call per element.
 */
#include "render/PathElement.h"

#include <algorithm>

namespace pelmora {

using platform::Point;
using platform::Rect;

namespace {

// A quarter circle as one cubic curve: the control points lie this fraction of the radius
// along the tangents.
constexpr double kappa = 0.5522847498307936;

}  // namespace

void appendRoundedRect(PathElements& path, const Rect& rect, double radius) {
    const double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
    // The radius is capped at half the shorter side, so a 100 × 40 rectangle with radius 30 gets r
    // = 20. A NaN radius fails the > 0 test and becomes 0.
    const double r = radius > 0 ? std::min({radius, rect.width() / 2, rect.height() / 2}) : 0;
    if (!(r > 0)) {
        path.push_back(PathElement::moveTo({x0, y0}));
        path.push_back(PathElement::lineTo({x1, y0}));
        path.push_back(PathElement::lineTo({x1, y1}));
        path.push_back(PathElement::lineTo({x0, y1}));
        path.push_back(PathElement::close());
        return;
    }
    // k is the control distance of each corner's cubic, measured from the corner's tangent point
    // along its edge.
    const double k = r * kappa;
    // The outline starts at the end of the bottom-left curve on the minY edge, so the last curve
    // returns exactly to this point.
    path.push_back(PathElement::moveTo({x0 + r, y0}));
    path.push_back(PathElement::lineTo({x1 - r, y0}));
    path.push_back(PathElement::curveTo({x1 - r + k, y0}, {x1, y0 + r - k}, {x1, y0 + r}));
    path.push_back(PathElement::lineTo({x1, y1 - r}));
    path.push_back(PathElement::curveTo({x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1}));
    path.push_back(PathElement::lineTo({x0 + r, y1}));
    path.push_back(PathElement::curveTo({x0 + r - k, y1}, {x0, y1 - r + k}, {x0, y1 - r}));
    path.push_back(PathElement::lineTo({x0, y0 + r}));
    path.push_back(PathElement::curveTo({x0, y0 + r - k}, {x0 + r - k, y0}, {x0 + r, y0}));
    path.push_back(PathElement::close());
}

// A zero-sized rectangle still yields all four curves, collapsed onto the centre.
void appendEllipse(PathElements& path, const Rect& rect) {
    const double cx = rect.midX(), cy = rect.midY();
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    const double kx = rx * kappa, ky = ry * kappa;
    // Each curve covers one quarter, in the order right, top, left, bottom, using the separate
    // horizontal and vertical control distances kx and ky.
    path.push_back(PathElement::moveTo({cx + rx, cy}));
    path.push_back(PathElement::curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}));
    path.push_back(PathElement::curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}));
    path.push_back(PathElement::curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}));
    path.push_back(PathElement::curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}));
    path.push_back(PathElement::close());
}

platform::Path makePath(const PathElements& elements) {
    platform::Path path;
    for (const PathElement& e : elements) {
        switch (e.kind) {
        case PathElement::Kind::moveTo: path.moveTo(e.point); break;
        case PathElement::Kind::lineTo: path.lineTo(e.point); break;
        // A quadratic element uses only control1, and control2 is ignored.
        case PathElement::Kind::quadCurveTo: path.quadTo(e.control1, e.point); break;
        case PathElement::Kind::curveTo: path.curveTo(e.control1, e.control2, e.point); break;
        case PathElement::Kind::close: path.close(); break;
        }
    }
    return path;
}

}  // namespace pelmora
