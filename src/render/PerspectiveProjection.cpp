/*
 * Turns a flat shot in 3D, projects its corners through a pin-hole camera, and maps points and
 * paths between the flat shot and the resulting quadrilateral. The constructor fixes the four
 * corners and the bounding size, and coefficients() derives from those corners the eight-term
 * projective mapping that mapped(), unitPoint() and the path methods use. Flat points are divided
 * by the flat size into unit coordinates first, so one projection serves whatever flat size a
 * caller passes. mappedPath() solves the coefficients once and feeds every element through
 * pathWith(), which carries the flat current point from one element to the next.
 */
#include "render/PerspectiveProjection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pelmora {

using platform::Path;
using platform::Point;
using platform::Size;

namespace {

// Magnitude at or below which a sum, determinant or divisor is treated as zero, choosing the
// affine or fallback branch.
constexpr double degenerate = 1e-9;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// One flat corner (centred on the origin, depth 0) turned by roll, pan and tilt and divided
// by its depth; nearer corners grow.
Point projected(Point corner, double pan, double tilt, double roll, double cameraDistance) {
    // Roll turns the corner within its plane, then pan turns it about the vertical axis (the
    // corner starts at depth 0, so only x1 feeds z2), then tilt turns it about the horizontal
    // axis.
    const double x1 = corner.x * std::cos(roll) - corner.y * std::sin(roll);
    const double y1 = corner.x * std::sin(roll) + corner.y * std::cos(roll);
    const double x2 = x1 * std::cos(pan);
    const double z2 = -x1 * std::sin(pan);
    const double y3 = y1 * std::cos(tilt) - z2 * std::sin(tilt);
    const double z3 = y1 * std::sin(tilt) + z2 * std::cos(tilt);
    // Positive z3 lies towards the camera and shrinks the divisor: with cameraDistance 2000, z3 =
    // 400 gives s = 0.8, so the corner grows by 1.25. The 0.05 floor keeps a corner at or past the
    // camera finite and unflipped, capping growth at 20 times.
    const double s = std::max(0.05, 1 - z3 / cameraDistance);
    return {x2 / s, y3 / s};
}

}  // namespace

PerspectiveProjection::PerspectiveProjection(Size flatSize, const TiltSettings& tilt) {
    const TiltSettings t = tilt.clamped();
    const double w = flatSize.width, h = flatSize.height;
    // The negated tests also reject NaN sides, which leave the default projection with every
    // corner at the origin.
    if (!(w > 0) || !(h > 0)) return;

    // The camera distance scales with the longer side, so scaling the shot scales the result
    // uniformly; 1000 x 600 at distance 2 puts the camera 2000 away, and distances under 0.5 are
    // raised to 0.5.
    const double cameraDistance = std::max(0.5, t.distance) * std::max(w, h);
    const double pan = radians(t.pan), tlt = radians(t.tilt), roll = radians(t.roll);
    // Order is bottom-left, bottom-right, top-right, top-left with y up, matching the assignments
    // below and the unit square's (0,0), (1,0), (1,1), (0,1) in coefficients().
    std::array<Point, 4> corners{Point{-w / 2, -h / 2}, Point{w / 2, -h / 2}, Point{w / 2, h / 2},
                                 Point{-w / 2, h / 2}};
    for (Point& c : corners) c = projected(c, pan, tlt, roll, cameraDistance);

    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Subtracting the minima moves the bounding box to the origin; with no rotation the corners
    // become (0,0), (w,0), (w,h), (0,h) and size is w x h.
    for (Point& c : corners) c = {c.x - minX, c.y - minY};
    bottomLeft = corners[0];
    bottomRight = corners[1];
    topRight = corners[2];
    topLeft = corners[3];
    size = {maxX - minX, maxY - minY};
}

PerspectiveProjection::Coefficients PerspectiveProjection::coefficients() const {
    const double x0 = bottomLeft.x, y0 = bottomLeft.y, x1 = bottomRight.x, y1 = bottomRight.y;
    const double x2 = topRight.x, y2 = topRight.y, x3 = topLeft.x, y3 = topLeft.y;
    // sx and sy vanish when the quadrilateral is a parallelogram (x0 + x2 = x1 + x3), where the
    // affine terms already land all four corners and g and h stay 0.
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;

    // Affine start: (0,0) gives bottomLeft, u = 1 gives bottomRight and v = 1 gives topLeft.
    Coefficients k{x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0, 0, 0};
    if (std::abs(sx) > degenerate || std::abs(sy) > degenerate) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        // den is the cross product of the two sides meeting at topRight; when it is near zero the
        // system cannot be solved and the affine mapping is kept, so topRight is then not hit
        // exactly.
        const double den = dx1 * dy2 - dx2 * dy1;
        if (std::abs(den) > degenerate) {
            k.g = (sx * dy2 - dx2 * sy) / den;
            k.h = (dx1 * sy - sx * dy1) / den;
            // These additions cancel the denominator 1 + g at u = 1 and 1 + h at v = 1, so
            // bottomRight and topLeft still land exactly once g and h are set.
            k.a += k.g * x1;
            k.b += k.h * x3;
            k.d += k.g * y1;
            k.e += k.h * y3;
        }
    }
    return k;
}

Point PerspectiveProjection::mapped(Point flat, Size flatSize) const {
    return mappedWith(coefficients(), flat, flatSize);
}

Point PerspectiveProjection::mappedWith(const Coefficients& k, Point flat, Size flatSize) const {
    // An empty or NaN size returns the origin instead of dividing by it.
    if (!(flatSize.width > 0) || !(flatSize.height > 0)) return {0, 0};
    const double u = flat.x / flatSize.width;
    const double v = flat.y / flatSize.height;
    const double q = k.g * u + k.h * v + 1;
    // A vanishing denominator sends the point to infinity, so a finite point is returned instead.
    if (std::abs(q) <= degenerate) return bottomLeft;
    return {(k.a * u + k.b * v + k.c) / q, (k.d * u + k.e * v + k.f) / q};
}

std::optional<Point> PerspectiveProjection::unitPoint(Point point, Size flatSize) const {
    if (!(flatSize.width > 0) || !(flatSize.height > 0)) return std::nullopt;
    const auto [a, b, c, d, e, f, g, h] = coefficients();
    // Inverts the matrix [[a, b, c], [d, e, f], [g, h, 1]] by its adjugate: det is its
    // determinant, and the numerators of u, v and w below are the adjugate's rows applied to (x,
    // y, 1).
    const double det = a * (e - f * h) - b * (d - g * f) + c * (d * h - g * e);
    if (!(std::abs(det) > degenerate)) return std::nullopt;

    const double x = point.x, y = point.y;
    const double w = (d * h - g * e) * x + (b * g - a * h) * y + (a * e - b * d);
    // w is the homogeneous divisor of the inverse; near zero, the point has no finite preimage.
    if (!(std::abs(w) > 1e-12)) return std::nullopt;
    const double u = ((e - f * h) * x + (c * h - b) * y + (b * f - c * e)) / w;
    if (!std::isfinite(u)) return std::nullopt;
    const double v = ((g * f - d) * x + (a - c * g) * y + (c * d - a * f)) / w;
    if (!std::isfinite(v)) return std::nullopt;
    // Unit coordinates are scaled back to flat pixels; values outside 0 to 1 are kept, so the
    // point may lie beyond the shot.
    return Point{flatSize.width * u, flatSize.height * v};
}

void PerspectiveProjection::path(const Path::Element& element, Point& current, Path& out,
                                 Size flatSize, int segments) const {
    pathWith(coefficients(), element, current, out, flatSize, segments);
}

void PerspectiveProjection::pathWith(const Coefficients& k, const Path::Element& element,
                                     Point& current, Path& out, Size flatSize, int segments) const {
    using Kind = Path::Element::Kind;
    // A segment count under 1 is treated as 1.
    const int n = std::max(segments, 1);
    const auto carry = [&](Point p) { return mappedWith(k, p, flatSize); };
    const Point* points = element.points;
    switch (element.kind) {
    case Kind::moveTo:
        // current stays in flat, unmapped coordinates, because curves are sampled in flat space
        // before each sample is mapped.
        current = points[0];
        out.moveTo(carry(current));
        break;
    case Kind::lineTo:
        current = points[0];
        out.lineTo(carry(current));
        break;
    case Kind::quadTo: {
        const Point p0 = current, c = points[0], p = points[1];
        // Samples t = i/n for i from 1 to n: t = 0 is current, already emitted, and t = 1 gives
        // exactly the end point, so n = 8 appends 8 lineTo elements.
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            const Point b{s * s * p0.x + 2 * s * t * c.x + t * t * p.x,
                          s * s * p0.y + 2 * s * t * c.y + t * t * p.y};
            out.lineTo(carry(b));
        }
        current = p;
        break;
    }
    case Kind::curveTo: {
        const Point p0 = current, k1 = points[0], k2 = points[1], p = points[2];
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            const double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
            const Point b{w0 * p0.x + w1 * k1.x + w2 * k2.x + w3 * p.x,
                          w0 * p0.y + w1 * k1.y + w2 * k2.y + w3 * p.y};
            out.lineTo(carry(b));
        }
        current = p;
        break;
    }
    case Kind::close:
        out.close();
        break;
    }
}

Path PerspectiveProjection::mappedPath(const Path& flat, Size flatSize, int segments) const {
    Path out;
    // One slot per element times segments is an estimate sized for curves; moves and lines use
    // fewer.
    out.reserve(flat.elements().size() * std::size_t(std::max(segments, 1)));
    // Solving the coefficients once here avoids re-solving them for every point, as mapped()
    // would.
    const Coefficients k = coefficients();
    Point current;
    for (const Path::Element& e : flat.elements()) pathWith(k, e, current, out, flatSize, segments);
    return out;
}

}  // namespace pelmora
