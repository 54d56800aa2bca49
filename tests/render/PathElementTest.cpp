/*
 * Tests appendRoundedRect and appendEllipse, which append move, line, curve and close elements to
 * a PathElements list. The rounded-rect tests pin the element count, where each outline starts,
 * and how the radius is limited to the rectangle. The ellipse test evaluates the middle of each of
 * four cubics and checks that it stays on the ellipse.
 */
#include "render/PathElement.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

namespace pelmora {
namespace {

using Kind = PathElement::Kind;
using platform::Point;
using platform::Rect;


TEST(PathElement, RoundedRectCornersFitTheRectangle) {
    struct Case { double radius; double used; };
    const Case cases[] = {
        {10, 10},
        {50, 30},   // limited to half the shorter side (60 / 2)
    };
    for (const auto& c : cases) {
        PathElements path;
        appendRoundedRect(path, {0, 0, 100, 60}, c.radius);
        // Ten elements: one move, then a line and a corner curve for each of the four sides, then
        // the close.
        ASSERT_EQ(path.size(), 10u) << c.radius;
        EXPECT_EQ(path[0], PathElement::moveTo({c.used, 0}));
        // The top side runs from one corner's end to the next corner's start, so it is 100 − 2 ×
        // used long.
        EXPECT_EQ(path[1], PathElement::lineTo({100 - c.used, 0}));
        EXPECT_EQ(path[2].kind, Kind::curveTo);
        EXPECT_EQ(path[2].point, (Point{100, c.used}));
        EXPECT_EQ(path[8].point, path[0].point);   // the last corner closes onto the start
        EXPECT_EQ(path[9].kind, Kind::close);
    }
}

TEST(PathElement, RoundedRectWithoutRadiusIsSquare) {
    // Zero, negative and NaN radii must all give the same five-element outline with no curves.
    for (double radius : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
        PathElements path;
        appendRoundedRect(path, {1, 2, 3, 4}, radius);
        // The rect is x, y, width, height, so the corners lie at x 1 and 4 and at y 2 and 6.
        const PathElements square{PathElement::moveTo({1, 2}), PathElement::lineTo({4, 2}),
                                  PathElement::lineTo({4, 6}), PathElement::lineTo({1, 6}),
                                  PathElement::close()};
        EXPECT_EQ(path, square) << radius;
    }
}

TEST(PathElement, EllipseCurvesStayOnTheEllipse) {
    PathElements path;
    const Rect r{10, 20, 200, 100};
    appendEllipse(path, r);
    ASSERT_EQ(path.size(), 6u);
    Point current = path[0].point;
    for (int i = 1; i <= 4; ++i) {
        const PathElement& e = path[i];
        ASSERT_EQ(e.kind, Kind::curveTo);
        // The middle of each cubic lies on the ellipse to within a thousandth of its radius.
        const double t = 0.5, s = 0.5;
        // At t = s = 0.5 the Bernstein weights are 1/8, 3/8, 3/8, 1/8 for the start, both controls
        // and the end.
        const Point mid{s * s * s * current.x + 3 * s * s * t * e.control1.x + 3 * s * t * t * e.control2.x + t * t * t * e.point.x,
                        s * s * s * current.y + 3 * s * s * t * e.control1.y + 3 * s * t * t * e.control2.y + t * t * t * e.point.y};
        // Dividing by the semi-axes, 200 / 2 = 100 and 100 / 2 = 50, maps the ellipse onto the
        // unit circle, so the distance should be 1.
        const double dx = (mid.x - r.midX()) / 100, dy = (mid.y - r.midY()) / 50;
        EXPECT_NEAR(std::hypot(dx, dy), 1, 1e-3) << i;
        current = e.point;
    }
    // After four quarter curves the outline must return to its starting point.
    EXPECT_EQ(current, path[0].point);
}

}  // namespace
}  // namespace pelmora
