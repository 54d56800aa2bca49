/*
 * Tests PerspectiveProjection, which turns a flat shot of a given size by pan, tilt and roll
 * angles seen from a camera distance. It stores the four projected corners (bottom-left,
 * bottom-right, top-right, top-left, in y-up space) and their bounding size. The tests pin exact
 * corner values, the clamping of out-of-range angles and distances, and the bounding box anchored
 * at the origin. They also cover the forward map `mapped` from flat points through eight
 * coefficients, its inverse `unitPoint`, and `mappedPath`, which turns every curve into straight
 * segments.
 */
#include "render/PerspectiveProjection.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

namespace pelmora {
namespace {

using platform::Path;
using platform::Point;
using platform::Size;
using Kind = Path::Element::Kind;

// NaN probes how angles, distances and sizes that are not numbers are handled.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The default 1e-9 suits exact forward values; the inverse checks below pass a looser 1e-6.
void expectNear(Point actual, Point expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Each entry is pan, tilt, roll, distance. The set reaches both ends of the clamped ranges (pan
// ±45, tilt ±35, roll ±20) and distances from 1 to 4, so properties checked over it hold across
// the whole allowed range.
const TiltSettings mixedTilts[] = {
    {30, 0, 0, 2},       {0, 20, 0, 2.2},    {-18, 8, 0, 2.2},  {19, 8, 0, 1.7},
    {-11.5, -8, -0.5, 1.4}, {45, 35, 20, 1}, {-45, -35, -20, 4}, {0, 0, 20, 2.2},
};

TEST(PerspectiveProjection, FlatShotKeepsItsCornersAtAnyDistance) {
    // The distances include one below the minimum and NaN. With every angle at zero, none of them
    // may move a corner.
    for (double distance : {1.0, 2.2, 4.0, 0.2, nan}) {
        const PerspectiveProjection p({1000, 600}, {0, 0, 0, distance});
        // With no angles the corners are the flat box itself, and the bounding size equals the
        // box.
        EXPECT_EQ(p, (PerspectiveProjection{{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {1000, 600}}))
            << distance;
    }
}

TEST(PerspectiveProjection, PanTurnsTheRightEdgeAway) {
    // Camera 2000 away: the right edge recedes by 250 (divide by 1.125), the left edge
    // approaches by 250 (divide by 0.875).
    const PerspectiveProjection p({1000, 600}, {30, 0, 0, 2});
    expectNear(p.bottomLeft, {0, 0});
    // The right edge is 600 / 1.125 = 533.33 tall and centred on the left edge, which is 600 /
    // 0.875 = 685.71 tall: (685.71 − 533.33) / 2 = 76.19 above and below.
    expectNear(p.bottomRight, {879.7718387651441, 76.19047619047615});
    expectNear(p.topRight, {879.7718387651441, 609.5238095238095});
    expectNear(p.topLeft, {0, 685.7142857142857});
    // Because the box is shifted to start at the origin, its width and height equal the largest
    // corner x and y.
    EXPECT_NEAR(p.size.width, 879.7718387651441, 1e-9);
    EXPECT_NEAR(p.size.height, 685.7142857142857, 1e-9);
}

TEST(PerspectiveProjection, RollTurnsCounterClockwiseWithoutPerspective) {
    const PerspectiveProjection p({1000, 600}, {0, 0, 20, 2.2});
    // The bottom edge turns to 1000 · (cos 20°, sin 20°) = (939.69, 342.02). The shape is then
    // shifted right by 600 · sin 20° = 205.21 so that the top-left corner sits at x = 0.
    expectNear(p.bottomLeft, {205.21208599540125, 0});
    expectNear(p.bottomRight, {1144.9047067813096, 342.02014332566864});
    expectNear(p.topRight, {939.6926207859084, 905.8357157972137});
    expectNear(p.topLeft, {0, 563.815572471545});
}

TEST(PerspectiveProjection, PositiveTiltBringsTheTopEdgeNearer) {
    const PerspectiveProjection p({1000, 600}, {0, 20, 0, 2.2});
    // A nearer top edge appears wider than the bottom edge, and it alone sets the overall width.
    EXPECT_GT(p.topRight.x - p.topLeft.x, p.bottomRight.x - p.bottomLeft.x);
    EXPECT_NEAR(p.topRight.x - p.topLeft.x, p.size.width, 1e-9);
}

TEST(PerspectiveProjection, BoundingBoxStartsAtTheOrigin) {
    for (const TiltSettings& t : mixedTilts) {
        const PerspectiveProjection p({1000, 600}, t);
        const Point c[] = {p.bottomLeft, p.bottomRight, p.topRight, p.topLeft};
        double minX = c[0].x, minY = c[0].y, maxX = c[0].x, maxY = c[0].y;
        for (const Point& q : c) {
            minX = std::min(minX, q.x);
            minY = std::min(minY, q.y);
            maxX = std::max(maxX, q.x);
            maxY = std::max(maxY, q.y);
        }
        // Exact equality, not a tolerance: the smallest coordinate must come out as exactly 0 and
        // the largest as exactly the size.
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(minY, 0);
        EXPECT_EQ(maxX, p.size.width);
        EXPECT_EQ(maxY, p.size.height);
    }
}

TEST(PerspectiveProjection, AnglesOutsideTheLimitsBehaveAsClamped) {
    const Size box{800, 500};
    // Pan 60 acts as the limit 45; tilt −50 and roll 30 act as −35 and 20.
    EXPECT_EQ(PerspectiveProjection(box, {60, 0, 0, 2.2}), PerspectiveProjection(box, {45, 0, 0, 2.2}));
    EXPECT_EQ(PerspectiveProjection(box, {0, -50, 30, 2.2}), PerspectiveProjection(box, {0, -35, 20, 2.2}));
    // A distance of 0.5 is raised to the minimum of 1.
    EXPECT_EQ(PerspectiveProjection(box, {20, 10, 0, 0.5}), PerspectiveProjection(box, {20, 10, 0, 1}));
    // A NaN pan lands on the lower limit, −45, and not on zero.
    EXPECT_EQ(PerspectiveProjection(box, {nan, 0, 0, 2.2}), PerspectiveProjection(box, {-45, 0, 0, 2.2}));
}

TEST(PerspectiveProjection, EmptyShotProjectsToTheOrigin) {
    // Zero width, negative height and NaN width each give a default-constructed projection, with
    // every corner at the origin.
    for (Size s : {Size{0, 600}, Size{1000, -1}, Size{nan, 600}}) {
        EXPECT_EQ(PerspectiveProjection(s, {20, 10, 5, 2}), PerspectiveProjection{});
    }
}

TEST(PerspectiveProjection, CoefficientsCarryTheUnitSquareOntoTheCorners) {
    const Size box{1000, 600};
    for (const TiltSettings& t : mixedTilts) {
        const PerspectiveProjection p(box, t);
        // mapped and unitPoint take and return flat points in the box's own units, here 0..1000 by
        // 0..600. Each flat corner must land on its projected corner, and each projected corner
        // must map back.
        expectNear(p.mapped({0, 0}, box), p.bottomLeft);
        expectNear(p.mapped({1000, 0}, box), p.bottomRight);
        expectNear(p.mapped({1000, 600}, box), p.topRight);
        expectNear(p.mapped({0, 600}, box), p.topLeft);
        expectNear(*p.unitPoint(p.bottomLeft, box), {0, 0}, 1e-6);
        expectNear(*p.unitPoint(p.bottomRight, box), {1000, 0}, 1e-6);
        expectNear(*p.unitPoint(p.topRight, box), {1000, 600}, 1e-6);
        expectNear(*p.unitPoint(p.topLeft, box), {0, 600}, 1e-6);
    }
}

TEST(PerspectiveProjection, UnitPointInvertsTheMappingInsideAndOutside) {
    const Size box{1000, 600};
    const PerspectiveProjection p(box, {-18, 8, 3, 2.2});
    // The points include some outside the flat box, such as (−100, 700), to show that the inverse
    // holds beyond the shot too.
    for (Point flat : {Point{500, 300}, Point{123, 456}, Point{-100, 700}, Point{1200, -50}}) {
        const auto back = p.unitPoint(p.mapped(flat, box), box);
        ASSERT_TRUE(back.has_value());
        expectNear(*back, flat, 1e-6);
    }
}

TEST(PerspectiveProjection, ParallelogramMapsAffinely) {
    const PerspectiveProjection p{{0, 0}, {4, 0}, {5, 2}, {1, 2}, {5, 2}};
    // No perspective division is needed for a parallelogram. The expected values describe x = 4u +
    // v and y = 2v over the unit square, with zeros in the perspective slots.
    EXPECT_EQ(p.coefficients(), (PerspectiveProjection::Coefficients{4, 1, 0, 0, 2, 0, 0, 0}));
}

TEST(PerspectiveProjection, DegenerateProjectionHasNoInverse) {
    const PerspectiveProjection collapsed;
    for (Point q : {Point{0, 0}, Point{1, 1}, Point{-3, 7}}) {
        // A projection whose corners all collapse to the origin can map no point back.
        EXPECT_FALSE(collapsed.unitPoint(q, {100, 100}).has_value());
    }
    // Nor does any projection for an empty flat size.
    const PerspectiveProjection p({1000, 600}, {10, 10, 0, 2});
    // A flat size with zero width or a NaN height gives no inverse even for a proper projection.
    EXPECT_FALSE(p.unitPoint({10, 10}, {0, 600}).has_value());
    EXPECT_FALSE(p.unitPoint({10, 10}, {1000, nan}).has_value());
}

TEST(PerspectiveProjection, MappingFallsBackWhereItCannotDivide) {
    const Size box{1000, 600};
    // A pan of 40 at the closest distance gives a strong perspective and so a non-zero g.
    const PerspectiveProjection p(box, {40, 0, 0, 1});
    // With an empty flat size, mapped returns the origin instead of dividing by zero.
    EXPECT_EQ(p.mapped({10, 10}, {0, 600}), (Point{0, 0}));
    // Along the bottom edge the denominator g·u + 1 vanishes at u = -1/g, beyond the shot.
    const auto k = p.coefficients();
    ASSERT_NE(k.g, 0);
    // Scaling u = −1/g by the width gives the flat x where the denominator is zero. mapped is
    // expected to return bottomLeft there instead of a value that is not finite.
    EXPECT_EQ(p.mapped({box.width * (-1 / k.g), 0}, box), p.bottomLeft);
}

TEST(PerspectiveProjection, PathFlattensCurvesIntoSegments) {
    const Size box{1000, 600};
    const PerspectiveProjection p(box, {-18, 8, 0, 2.2});

    Path flat;
    flat.addRoundedRect({100, 100, 400, 300}, 40);
    // The last argument is the number of straight segments each curve is split into.
    const Path path = p.mappedPath(flat, box, 8);
    const auto& mapped = path.elements();
    // One move, four straight sides, four corners of eight segments each, then the close.
    ASSERT_EQ(mapped.size(), 1u + 4 + 4 * 8 + 1);
    EXPECT_EQ(mapped.front().kind, Kind::moveTo);
    EXPECT_EQ(mapped.back().kind, Kind::close);
    // Every element between the first and last must be a line, so no curve survives the mapping.
    for (std::size_t i = 1; i + 1 < mapped.size(); ++i) {
        EXPECT_EQ(mapped[i].kind, Kind::lineTo);
    }
    // Every segment end lies on the flat outline once mapped back: on the rectangle's sides
    // or inside a corner's square.
    for (std::size_t i = 0; i + 1 < mapped.size(); ++i) {
        const auto back = p.unitPoint(mapped[i].end(), box);
        ASSERT_TRUE(back.has_value());
        EXPECT_GE(back->x, 100 - 1e-6);
        EXPECT_LE(back->x, 500 + 1e-6);
        EXPECT_GE(back->y, 100 - 1e-6);
        EXPECT_LE(back->y, 400 + 1e-6);
        const bool onSide = std::abs(back->x - 100) < 1e-6 || std::abs(back->x - 500) < 1e-6 ||
                            std::abs(back->y - 100) < 1e-6 || std::abs(back->y - 400) < 1e-6;
        // The corner arcs have radius 40, so their centres lie 40 inside each side: x 140 or 460,
        // y 140 or 360. Splitting the rectangle at its middle picks the nearest centre.
        const double cx = back->x < 300 ? 140 : 460, cy = back->y < 250 ? 140 : 360;
        // 0.05 allows for the cubic corner curves only approximating a true circular arc.
        const bool onArc = std::abs(std::hypot(back->x - cx, back->y - cy) - 40) < 0.05;
        EXPECT_TRUE(onSide || onArc) << back->x << ", " << back->y;
    }
    // The corner segments end exactly where the flat corner curve ends.
    expectNear(mapped[1 + 8].end(), p.mapped({500, 140}, box));
}

TEST(PerspectiveProjection, PathElementsByKind) {
    const Size box{100, 100};
    // The corners equal the box, so the mapping is the identity and the mapped ends can be checked
    // by hand.
    const PerspectiveProjection p{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {100, 100}};
    Path out;
    Point current{0, 0};
    // A moveTo adds one element and sets the current point, which later elements start from.
    p.path({Kind::moveTo, {{0, 0}}}, current, out, box, 4);
    p.path({Kind::quadTo, {{50, 100}, {100, 0}}}, current, out, box, 4);
    const auto& e = out.elements();
    // The move plus four segments for the quadratic.
    ASSERT_EQ(e.size(), 1u + 4);
    EXPECT_EQ(e[1].kind, Kind::lineTo);
    // B(1/2) = ¼ · (0, 0) + ½ · (50, 100) + ¼ · (100, 0) = (50, 50), the end of the second of four
    // segments.
    expectNear(e[2].end(), {50, 50});     // t = 1/2 of the quadratic
    expectNear(e[4].end(), {100, 0});
    // The current point advances to the curve's end so the next element starts there.
    EXPECT_EQ(current, (Point{100, 0}));

    // A count of 0 is still raised to one segment, so the cubic adds a single line to its end.
    p.path({Kind::curveTo, {{0, 100}, {100, 100}, {100, 0}}}, current, out, box, 0);
    ASSERT_EQ(e.size(), 6u);              // at least one segment per curve
    expectNear(e[5].end(), {100, 0});

    // A close adds one element.
    p.path({Kind::close, {}}, current, out, box, 8);
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[6].kind, Kind::close);
    EXPECT_EQ(current, (Point{100, 0}));   // a close keeps the current point
}

}  // namespace
}  // namespace pelmora
