/*
 * Checks FocusSettings, a focus area in shot-relative coordinates written as strength, centre x,
 * centre y, width, height and shape. The tests cover clamping, the off value, equality, building
 * an area from a drag, moving chosen edges, deciding which edges a press grabs, scaling about the
 * centre and mapping strength to named levels. The worked cases show that left = x − width / 2,
 * that no side gets shorter than 0.08, and the bit values of the Edges set.
 */
#include "look/FocusSettings.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using Shape = FocusSettings::Shape;
using Level = FocusSettings::Level;
using Edges = FocusSettings::Edges;
using platform::Point;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A tolerance of 1e-12 allows for small rounding in centres and sizes computed from two points.
void expectArea(const FocusSettings& actual, const FocusSettings& expected) {
    EXPECT_NEAR(actual.strength, expected.strength, 1e-12);
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.width, expected.width, 1e-12);
    EXPECT_NEAR(actual.height, expected.height, 1e-12);
    EXPECT_EQ(actual.shape, expected.shape);
}

// The 0.4 × 0.4 area centred on the shot.
const FocusSettings centred{0.6, 0.5, 0.5, 0.4, 0.4, Shape::rectangle};

TEST(FocusSettings, ClampedKeepsTheAreaUsable) {
    struct Case { FocusSettings in, out; };
    // Clamp rules shown here: strength and centre to 0..1, width and height to 0.08..1, with NaN
    // and infinities going to the lower bound; an infinite height therefore becomes 0.08, not 1.
    const Case cases[] = {
        {{nan, -0.2, 1.5, 0, inf, Shape::circle}, {0, 0, 1, 0.08, 0.08, Shape::circle}},
        {{0.6, 0.5, 0.5, 2, 0.04, Shape::rectangle}, {0.6, 0.5, 0.5, 1, 0.08, Shape::rectangle}},
        {{inf, inf, -inf, -inf, nan, Shape::rectangle}, {0, 0, 0, 0.08, 0.08, Shape::rectangle}},
        {{1.5, 0.25, 0.75, 0.3, 0.2, Shape::circle}, {1, 0.25, 0.75, 0.3, 0.2, Shape::circle}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in.clamped(), c.out);
        // Clamping an already clamped area must change nothing.
        EXPECT_EQ(c.out.clamped(), c.out);
    }
}

TEST(FocusSettings, OffIsNoEffectOnTheUntouchedArea) {
    // Off keeps the standard area and shape and sets only the strength to 0.
    EXPECT_EQ(FocusSettings::off(), (FocusSettings{0, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle}));
}

TEST(FocusSettings, EqualityIncludesTheShape) {
    FocusSettings circle = centred;
    circle.shape = Shape::circle;
    EXPECT_NE(centred, circle);
    // A −0.0 strength compares equal to 0, while a different shape breaks equality.
    FocusSettings negativeZero{-0.0, 0.5, 0.5, 0.4, 0.4, Shape::rectangle};
    EXPECT_EQ(negativeZero, (FocusSettings{0, 0.5, 0.5, 0.4, 0.4, Shape::rectangle}));
}

TEST(FocusSettings, SpanningDrawsBetweenTwoPoints) {
    const FocusSettings style{0.9, 0.1, 0.1, 0.2, 0.2, Shape::circle};
    struct Case { Point a, b; FocusSettings out; };
    // The two points are first limited to 0..1. For example, (−0.5, 0.5) and (0.5, 1.7) become x
    // 0..0.5 and y 0.5..1, giving centre (0.25, 0.75) with sides 0.5. A NaN x gives centre 0 and
    // width 0.08. Strength and shape always come from the style.
    const Case cases[] = {
        {{0.9, 0.2}, {0.3, 0.6}, {0.9, 0.6, 0.4, 0.6, 0.4, Shape::circle}},
        {{-0.5, 0.5}, {0.5, 1.7}, {0.9, 0.25, 0.75, 0.5, 0.5, Shape::circle}},
        // A click without a drag gives the smallest area centred on the point.
        {{0.3, 0.7}, {0.3, 0.7}, {0.9, 0.3, 0.7, 0.08, 0.08, Shape::circle}},
        {{nan, 0.2}, {nan, 0.4}, {0.9, 0, 0.3, 0.08, 0.2, Shape::circle}},
    };
    for (const auto& c : cases) expectArea(style.spanning(c.a, c.b), c.out);
}

TEST(FocusSettings, ReshapedStopsShortOfTheOppositeEdge) {
    struct Case { Edges edges; Point p; double left, right, top, bottom; };
    // A dragged edge follows the point, which is limited to 0..1, but stops 0.08 short of the
    // opposite edge. Dragging the right edge to 0.1 stops at 0.3 + 0.08 = 0.38, and dragging the
    // left edge to 0.9 stops at 0.7 − 0.08 = 0.62. Only the coordinate along the dragged axis
    // counts, and an empty set leaves the area as it was.
    const Case cases[] = {
        {Edges::right, {0.1, 0.9}, 0.3, 0.38, 0.3, 0.7},
        {{Edges::left, Edges::top}, {0.2, 0.25}, 0.2, 0.7, 0.25, 0.7},
        {Edges::left, {0.9, 0.5}, 0.62, 0.7, 0.3, 0.7},
        {Edges::bottom, {0.5, 1.4}, 0.3, 0.7, 0.3, 1},
        {Edges::top, {0.5, -3}, 0.3, 0.7, 0, 0.7},
        {{Edges::right, Edges::bottom}, {0.95, 0.85}, 0.3, 0.95, 0.3, 0.85},
        {Edges(), {0.95, 0.85}, 0.3, 0.7, 0.3, 0.7},
    };
    for (const auto& c : cases) {
        FocusSettings out = centred.reshaped(c.edges, c.p);
        EXPECT_NEAR(out.left(), c.left, 1e-12) << c.edges.rawValue;
        EXPECT_NEAR(out.right(), c.right, 1e-12) << c.edges.rawValue;
        EXPECT_NEAR(out.top(), c.top, 1e-12) << c.edges.rawValue;
        EXPECT_NEAR(out.bottom(), c.bottom, 1e-12) << c.edges.rawValue;
        EXPECT_EQ(out.strength, centred.strength);
        EXPECT_EQ(out.shape, centred.shape);
    }
    // The area keeps its left edge at 0.3, so its centre becomes (0.3 + 0.38) / 2 = 0.34.
    FocusSettings byRight = centred.reshaped(Edges::right, {0.1, 0.5});
    EXPECT_NEAR(byRight.x, 0.34, 1e-12);
    EXPECT_NEAR(byRight.width, 0.08, 1e-12);
}

TEST(FocusSettings, EdgesDecidesWhatAPressGrabs) {
    struct Case { Point p; std::optional<Edges> grabbed; };
    // With tolerance 0.03, a press within 0.03 of an edge grabs it, whether inside or outside the
    // area, and a corner press grabs both edges. A press deeper inside grabs an empty set, meaning
    // a move. A press farther out, or with a NaN coordinate, gives nullopt; for example 0.75 lies
    // 0.05 below the bottom edge at 0.7.
    const Case cases[] = {
        {{0.31, 0.5}, Edges::left},
        {{0.69, 0.71}, Edges(10)},                      // right and bottom
        {{0.31, 0.31}, Edges{Edges::left, Edges::top}},
        {{0.5, 0.28}, Edges::top},                      // in the band just outside
        {{0.5, 0.5}, Edges()},                          // a move
        {{0.1, 0.5}, std::nullopt},
        {{0.5, 0.75}, std::nullopt},
        {{nan, 0.5}, std::nullopt},
        {{0.5, nan}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centred.edges(c.p, 0.03, 0.03), c.grabbed) << c.p.x << ", " << c.p.y;
    }
}

TEST(FocusSettings, EdgesCapsTheToleranceOnASmallArea) {
    // 0.06 wide (only possible unclamped): the horizontal reach shrinks to 0.02.
    const FocusSettings narrow{0.6, 0.5, 0.5, 0.06, 0.4, Shape::rectangle};
    struct Case { Point p; std::optional<Edges> grabbed; };
    // The edges sit at 0.47 and 0.53. A press at 0.455 is 0.015 outside and grabs left, while
    // 0.445 is 0.025 outside, past the capped reach of 0.02. The centre, 0.03 from each edge, is a
    // move.
    const Case cases[] = {
        {{0.455, 0.5}, Edges::left},
        {{0.5, 0.5}, Edges()},         // 0.03 from both sides: full tolerance would grab left
        {{0.445, 0.5}, std::nullopt},  // in the band, but beyond the capped reach
        {{0.555, 0.5}, std::nullopt},
        {{0.545, 0.5}, Edges::right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(narrow.edges(c.p, 0.03, 0.03), c.grabbed) << c.p.x << ", " << c.p.y;
    }
}

TEST(FocusSettings, ScaledKeepsTheCentreAndTheLimits) {
    // The factor is limited so the longer side ends at most at 1 and the shorter side at least at
    // 0.08, and the centre does not move even when the area then reaches past the shot.
    const FocusSettings area{0.6, 0.2, 0.9, 0.5, 0.4, Shape::circle};
    struct Case { double factor; double width, height; };
    const Case cases[] = {
        {3, 1, 0.8},        // limited to 2 so the longer side stops at 1
        {0.1, 0.1, 0.08},   // raised to 0.2 so the shorter side stays 0.08
        {1.5, 0.75, 0.6},
        {1, 0.5, 0.4},
    };
    for (const auto& c : cases) {
        FocusSettings out = area.scaled(c.factor);
        EXPECT_NEAR(out.width, c.width, 1e-12) << c.factor;
        EXPECT_NEAR(out.height, c.height, 1e-12) << c.factor;
        EXPECT_EQ(out.x, area.x);
        EXPECT_EQ(out.y, area.y);
        EXPECT_EQ(out.strength, area.strength);
        EXPECT_EQ(out.shape, area.shape);
    }
    // A factor that is zero, negative or not finite returns the area unchanged.
    for (double factor : {0.0, -2.0, nan, inf, -inf}) EXPECT_EQ(area.scaled(factor), area) << factor;
    const FocusSettings flat{0.6, 0.5, 0.5, 0.4, 0, Shape::rectangle};
    // An area with zero height also comes back unchanged from scaling.
    EXPECT_EQ(flat.scaled(2), flat);
    // Very elongated: the lower limit wins and the longer side is clamped to 1.
    FocusSettings sliver = FocusSettings{0.6, 0.5, 0.5, 1, 0.05, Shape::rectangle}.scaled(2);
    EXPECT_EQ(sliver.width, 1);
    EXPECT_NEAR(sliver.height, 0.08, 1e-12);
}

TEST(FocusSettings, LevelByStrength) {
    struct Case { double strength; std::optional<Level> level; };
    // Levels match within a small tolerance: 0.6004 still counts as medium and 0.8995 as strong,
    // while 0.602, the midway 0.5 and any negative or NaN strength match no level.
    const Case cases[] = {{0.6004, Level::medium}, {0.602, std::nullopt}, {0, std::nullopt},
                          {0.35, Level::soft}, {0.9, Level::strong}, {0.8995, Level::strong},
                          {0.5, std::nullopt}, {-0.35, std::nullopt}, {nan, std::nullopt}};
    for (const auto& c : cases) {
        FocusSettings area = centred;
        area.strength = c.strength;
        EXPECT_EQ(area.level(), c.level) << c.strength;
    }
    // Every level's strength must map back to that same level.
    for (Level level : allFocusLevels) {
        FocusSettings area = centred;
        area.strength = FocusSettings::levelStrength(level);
        EXPECT_EQ(area.level(), level);
    }
    EXPECT_EQ(FocusSettings::levelStrength(Level::soft), 0.35);
    EXPECT_EQ(FocusSettings::levelStrength(Level::medium), 0.6);
    EXPECT_EQ(FocusSettings::levelStrength(Level::strong), 0.9);
}

TEST(FocusSettings, EdgesSetOperations) {
    // From these values, left is 1, right 2, top 4 and bottom 8, so the braced list and | build
    // the same bit set.
    const Edges topLeft{Edges::left, Edges::top};
    EXPECT_EQ(topLeft.rawValue, 5);
    EXPECT_EQ((Edges::right | Edges::bottom).rawValue, 10);
    EXPECT_EQ((topLeft & Edges::left), Edges::left);
    EXPECT_EQ((topLeft - Edges::left), Edges::top);
    EXPECT_EQ((topLeft ^ Edges{Edges::top, Edges::right}).rawValue, 3);
    EXPECT_TRUE(topLeft.contains(Edges::top));
    EXPECT_FALSE(topLeft.contains(Edges::right));
    EXPECT_TRUE(Edges::left.isSubset(topLeft));
    EXPECT_TRUE(topLeft.isSuperset(Edges::left));
    EXPECT_FALSE(topLeft.isSubset(Edges::left));
    EXPECT_TRUE(Edges().isEmpty());
    EXPECT_TRUE(Edges().isSubset(Edges::left));
}

TEST(FocusSettings, RawValuesOfShapeAndLevel) {
    EXPECT_EQ(rawValue(Shape::rectangle), "rectangle");
    EXPECT_EQ(rawValue(Shape::circle), "circle");
    EXPECT_EQ(focusShapeFromRaw("circle"), Shape::circle);
    EXPECT_EQ(focusShapeFromRaw("rectangle"), Shape::rectangle);
    EXPECT_EQ(rawValue(Level::soft), "soft");
    EXPECT_EQ(rawValue(Level::medium), "medium");
    EXPECT_EQ(rawValue(Level::strong), "strong");
    EXPECT_EQ(focusLevelFromRaw("strong"), Level::strong);
    // Parsing is case-sensitive and exact; the same bad words fail for both shape and level.
    for (std::string bad : {"Circle", "ellipse", "", "rect", "Soft"}) {
        EXPECT_EQ(focusShapeFromRaw(bad), std::nullopt) << bad;
        EXPECT_EQ(focusLevelFromRaw(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace pelmora
