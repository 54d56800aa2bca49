#include "platform/graphics/Path.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <QPainterPathStroker>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

using Kind = Path::Element::Kind;

void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.maxX(), expected.maxX(), tolerance);
    EXPECT_NEAR(actual.maxY(), expected.maxY(), tolerance);
}

TEST(Path, EqualityIsExactWhereQtsIsFuzzy) {
    const Rect r(0, 0, 100, 100);
    const Rect nudged(0, 0, 100, 100 + 1e-11);
    // Qt's own comparison calls these equal, which would merge two cache keys.
    EXPECT_TRUE(QPainterPath(Path::rect(r).toQPainterPath()) == Path::rect(nudged).toQPainterPath());
    EXPECT_NE(Path::rect(r), Path::rect(nudged));
    EXPECT_EQ(Path::rect(r), Path::rect(r));
    EXPECT_EQ(Path::roundedRect(r, 10, 10), Path::roundedRect(r, 10, 10));
    EXPECT_NE(Path::roundedRect(r, 10, 10), Path::roundedRect(r, 10, 10.000001));
    // The same outline as a different element sequence is a different key.
    Path lines;
    lines.moveTo({0, 0});
    lines.lineTo({100, 0});
    lines.lineTo({100, 100});
    lines.lineTo({0, 100});
    EXPECT_NE(lines, Path::rect(r));
    lines.close();
    EXPECT_EQ(lines, Path::rect(r));
}

// One closed subpath with an element of every kind, its points (1, 2) … (13, 14) passed
// through `at`.
template <typename Map>
Path everyKind(Map at) {
    Path path;
    path.moveTo(at({1, 2}));
    path.lineTo(at({3, 4}));
    path.quadTo(at({5, 6}), at({7, 8}));
    path.curveTo(at({9, 10}), at({11, 12}), at({13, 14}));
    path.close();
    return path;
}

TEST(Path, ExposesItsElements) {
    const Path path = everyKind([](Point p) { return p; });
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, Kind::moveTo);
    EXPECT_EQ(e[0].points[0], (Point{1, 2}));
    EXPECT_EQ(e[1].kind, Kind::lineTo);
    EXPECT_EQ(e[2].kind, Kind::quadTo);
    EXPECT_EQ(e[2].points[1], (Point{7, 8}));
    EXPECT_EQ(e[3].kind, Kind::curveTo);
    EXPECT_EQ(e[3].points[2], (Point{13, 14}));
    EXPECT_EQ(e[4].kind, Kind::close);
    EXPECT_EQ(path.currentPoint(), (Point{1, 2}));
    EXPECT_TRUE(Path().isEmpty());
}

TEST(Path, FillsByNonZeroWindingWhereQtDefaultsToOddEven) {
    EXPECT_EQ(QPainterPath().fillRule(), Qt::OddEvenFill);
    Path twice = Path::rect({0, 0, 10, 10});
    twice.addRect({5, 5, 10, 10});
    const QPainterPath winding = twice.toQPainterPath();
    EXPECT_EQ(winding.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(winding.contains(QPointF(7, 7)));  // inside both squares
    EXPECT_FALSE(twice.toQPainterPath(FillRule::evenOdd).contains(QPointF(7, 7)));
}

TEST(Path, RoundedRectsLimitTheirCornersAndDegradeToRects) {
    EXPECT_EQ(Path::roundedRect({0, 0, 40, 20}, 0, 0), Path::rect({0, 0, 40, 20}));
    EXPECT_EQ(Path::roundedRect({0, 0, 40, 20}, -3, 5), Path::rect({0, 0, 40, 20}));
    // A radius past half the short side becomes half of it: a stadium, still 40 x 20.
    const Path stadium = Path::roundedRect({0, 0, 40, 20}, 50, 50);
    EXPECT_EQ(stadium, Path::roundedRect({0, 0, 40, 20}, 20, 10));
    expectRect(stadium.boundingBox(), {0, 0, 40, 20});
    const QPainterPath q = Path::roundedRect({0, 0, 40, 20}, 8, 8).toQPainterPath();
    EXPECT_FALSE(q.contains(QPointF(0.5, 0.5)));  // cut away by the corner
    EXPECT_TRUE(q.contains(QPointF(8, 0.5)));
    EXPECT_TRUE(q.contains(QPointF(2.5, 2.5)));   // just inside the arc: (8-2.5)·√2 < 8
}

TEST(Path, AddedRoundedRectCornersFitTheRectangle) {
    struct Case { double radius; double used; };
    const Case cases[] = {
        {10, 10},
        {50, 30},   // limited to half the shorter side (60 / 2)
    };
    for (const auto& c : cases) {
        Path path;
        path.addRoundedRect({0, 0, 100, 60}, c.radius);
        const auto& e = path.elements();
        ASSERT_EQ(e.size(), 10u) << c.radius;
        EXPECT_EQ(e[0], (Path::Element{Kind::moveTo, {{c.used, 0}}}));
        EXPECT_EQ(e[1], (Path::Element{Kind::lineTo, {{100 - c.used, 0}}}));
        EXPECT_EQ(e[2].kind, Kind::curveTo);
        EXPECT_EQ(e[2].end(), (Point{100, c.used}));
        EXPECT_EQ(e[8].end(), e[0].end());   // the last corner closes onto the start
        EXPECT_EQ(e[9].kind, Kind::close);
        // Circular corners are the elliptical ones with equal radii, so either way of making
        // an outline gives the same path and the same cache key.
        EXPECT_EQ(path, Path::roundedRect({0, 0, 100, 60}, c.used, c.used)) << c.radius;
    }
}

TEST(Path, AddedRoundedRectWithoutRadiusIsARect) {
    for (double radius : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
        Path path;
        path.addRoundedRect({1, 2, 3, 4}, radius);
        EXPECT_EQ(path, Path::rect({1, 2, 3, 4})) << radius;
    }
}

TEST(Path, EllipseCurvesStayOnTheEllipse) {
    const Rect r{10, 20, 200, 100};
    Path path;
    path.addEllipse(r);
    EXPECT_EQ(path, Path::ellipse(r));
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 6u);
    Point current = e[0].end();
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(e[i].kind, Kind::curveTo);
        // The middle of each cubic lies on the ellipse to within a thousandth of its radius.
        const Point* k = e[i].points;
        const Point mid{(current.x + 3 * k[0].x + 3 * k[1].x + k[2].x) / 8,
                        (current.y + 3 * k[0].y + 3 * k[1].y + k[2].y) / 8};
        const double dx = (mid.x - r.midX()) / 100, dy = (mid.y - r.midY()) / 50;
        EXPECT_NEAR(std::hypot(dx, dy), 1, 1e-3) << i;
        current = e[i].end();
    }
    EXPECT_EQ(current, e[0].end());
}

TEST(Path, ElementsEndAtTheirLastPoint) {
    struct Case { Path::Element element; int count; Point end; };
    const Case cases[] = {
        {{Kind::moveTo, {{1, 2}}}, 1, {1, 2}},
        {{Kind::lineTo, {{3, 4}}}, 1, {3, 4}},
        {{Kind::quadTo, {{5, 6}, {7, 8}}}, 2, {7, 8}},
        {{Kind::curveTo, {{9, 10}, {11, 12}, {13, 14}}}, 3, {13, 14}},
        {{Kind::close, {}}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element.pointCount(), c.count) << int(c.element.kind);
        EXPECT_EQ(c.element.end(), c.end) << int(c.element.kind);
    }
}

TEST(Path, MappedCarriesOnlyThePointsInUse) {
    const auto shifted = [](Point p) { return Point{p.x + 100, 2 * p.y}; };
    Path path = everyKind([](Point p) { return p; });
    path.moveTo({20, 20});
    const Path mapped = path.mapped(shifted);

    // The same path built from the mapped points: equal elements (unused slots stay at the
    // origin, which the map would have moved), equal current point.
    Path expected = everyKind(shifted);
    expected.moveTo({120, 40});
    EXPECT_EQ(mapped, expected);
    EXPECT_EQ(mapped.elements()[2].points[2], (Point{0, 0}));

    // A close after the map returns to the mapped start of its subpath.
    Path closed;
    closed.moveTo({1, 1});
    closed.lineTo({5, 1});
    closed.close();
    EXPECT_EQ(closed.mapped(shifted).currentPoint(), (Point{101, 2}));

    Path added = Path::rect({0, 0, 1, 1});
    added.addMapped(path, shifted);
    ASSERT_EQ(added.elements().size(), 5u + 6u);
    EXPECT_EQ(added.elements()[5], expected.elements()[0]);
    EXPECT_EQ(added.currentPoint(), (Point{120, 40}));
    EXPECT_EQ(Path().mapped(shifted), Path());
}

TEST(Path, BoundsCurvesNotTheirControlPoints) {
    expectRect(Path::ellipse({10, 20, 30, 40}).boundingBox(), {10, 20, 30, 40}, 1e-6);
    Path hump;
    hump.moveTo({0, 0});
    hump.curveTo({0, 40}, {30, 40}, {30, 0});  // peaks at 0.75 × 40
    expectRect(hump.boundingBox(), {0, 0, 30, 30}, 1e-6);
    expectRect(Path().boundingBox(), {0, 0, 0, 0});
}

TEST(Path, ArcsRunTheRequestedWay) {
    const double pi = std::numbers::pi;
    Path ccw;
    ccw.arc({0, 0}, 10, 0, pi / 2, false);  // quarter turn up to (0, 10)
    EXPECT_NEAR(ccw.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(ccw.currentPoint().y, 10, 1e-9);
    expectRect(ccw.boundingBox(), {0, 0, 10, 10}, 1e-3);
    Path cw;
    cw.arc({0, 0}, 10, 0, pi / 2, true);  // three quarters the other way round
    expectRect(cw.boundingBox(), {-10, -10, 20, 20}, 1e-2);
    EXPECT_NEAR(cw.currentPoint().y, 10, 1e-9);
    // A quarter-circle piece stays on the circle: its midpoint lies at the radius.
    const auto& piece = ccw.elements().back();
    const double midX = (piece.points[0].x + piece.points[1].x) * 3 / 8 + 10.0 / 8;
    const double midY = (piece.points[0].y + piece.points[1].y) * 3 / 8 + 10.0 / 8;
    EXPECT_NEAR(std::hypot(midX, midY), 10, 1e-6);
}

TEST(Path, StrokesWithButtCapsAndMiterJoinsWhereQtDefaultsDiffer) {
    QPainterPathStroker qt;
    EXPECT_EQ(qt.capStyle(), Qt::SquareCap);
    EXPECT_EQ(qt.joinStyle(), Qt::BevelJoin);
    EXPECT_EQ(qt.miterLimit(), 2);

    Path line;
    line.moveTo({10, 10});
    line.lineTo({30, 10});
    expectRect(line.stroked(4).boundingBox(), {10, 8, 20, 4}, 1e-9);  // butt: no overhang
    expectRect(line.stroked(4, LineCap::square).boundingBox(), {8, 8, 24, 4}, 1e-9);

    const QPainterPath square = Path::rect({10, 10, 20, 20}).stroked(4).toQPainterPath();
    EXPECT_TRUE(square.contains(QPointF(8.2, 8.2)));   // mitered outer corner
    EXPECT_FALSE(square.contains(QPointF(15, 15)));   // inside the ring
    EXPECT_FALSE(Path::rect({10, 10, 20, 20}).stroked(4, LineCap::butt, LineJoin::bevel)
                     .toQPainterPath().contains(QPointF(8.2, 8.2)));
}

TEST(Path, MiterLimitIsTheRatioOfMiterLengthToLineWidth) {
    // Two segments meeting at an angle whose miter is `ratio` line widths long: the join
    // keeps its point up to the limit and is bevelled beyond it.
    struct Case { double ratio, limit; bool mitered; };
    for (const Case c : {Case{9.8, 10, true}, Case{10.2, 10, false}, Case{1.9, 2, true}, Case{2.1, 2, false},
                         Case{30, 10, false}}) {
        const double angle = 2 * std::asin(1 / c.ratio);
        Path v;
        v.moveTo({-100, 0});
        v.lineTo({0, 0});
        v.lineTo({-100 * std::cos(angle), 100 * std::sin(angle)});
        const double width = 2;
        const double tipX = width / 2 * c.ratio * std::cos(angle / 2);
        const double reach = v.stroked(width, LineCap::butt, LineJoin::miter, c.limit).boundingBox().maxX();
        if (c.mitered) EXPECT_NEAR(reach, tipX, 1e-3) << c.ratio;
        else EXPECT_LT(reach, width / 2 + 1e-6) << c.ratio;
    }
    // Qt's plain miter join cuts an over-long point off at the limit instead of bevelling.
    QPainterPathStroker qt;
    qt.setWidth(2);
    qt.setJoinStyle(Qt::MiterJoin);
    qt.setMiterLimit(10);
    QPainterPath v;
    v.moveTo(-100, 0);
    v.lineTo(0, 0);
    const double angle = 2 * std::asin(1 / 30.0);
    v.lineTo(-100 * std::cos(angle), 100 * std::sin(angle));
    EXPECT_GT(qt.createStroke(v).boundingRect().right(), 5);
}

}  // namespace
}  // namespace pelmora::platform
