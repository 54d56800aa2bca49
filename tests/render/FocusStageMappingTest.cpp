/*
 * Checks how RenderLayout carries a focus area between stage points and focus coordinates, which
 * are fractions of the screenshot with 0,0 and 1,1 at its corners. shotPoint maps a stage point
 * back to those fractions, while focusHandles and focusOutline map a FocusSettings area forward
 * onto the stage. The tilted cases feed the forward results into shotPoint and expect the area
 * back. Every test builds the same 1000 x 600 layout on a 702 x 502 stage, which is half its 1404
 * x 1004 canvas, so each canvas pixel is half a stage point.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

#include "render/RenderLayout.h"

namespace pelmora {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using Kind = platform::Path::Element::Kind;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Padding and shadow with no tilt; the first test pins the resulting canvas at 1404 x 1004, which
// is 202 pixels past each side of the screenshot.
BeautifySettings example() {
    BeautifySettings s;
    s.padding = 0.1;
    s.shadow = {0.45, 0.05, 0.022};
    s.tilt = TiltSettings::flat();
    return s;
}

// Exactly half the canvas in each dimension, so the screenshot's 202-pixel offset becomes 101
// stage points and its 1000 x 600 size becomes 500 x 300.
const Size stage{702, 502};
// Read the way the tilted test reads its settings, this area spans x 0.25 to 0.75 and y 0.3 to
// 0.7, which puts it at stage x 226 to 476 and y 191 to 311: for example 101 + 0.25 x 500 = 226
// and 101 + 0.7 x 300 = 311.
const FocusSettings standardFocus{0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle};

void expectNear(Point actual, Point expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(FocusStageMapping, StagePointsGiveFocusCoordinates) {
    const RenderLayout L(Size{1000, 600}, example(), 1);
    ASSERT_EQ(L.canvasSize, (Size{1404, 1004}));
    // The stage point 351, 251 is 250 and 150 points into the 500 x 300 screenshot, half of each.
    expectNear(*L.shotPoint({351, 251}, stage), {0.5, 0.5});
    expectNear(*L.shotPoint({101, 101}, stage), {0, 0});
    expectNear(*L.shotPoint({601, 401}, stage), {1, 1});
    // The stage's own corner lies beyond the screenshot's top-left corner.
    expectNear(*L.shotPoint({0, 0}, stage), {-0.202, -202.0 / 600}, 1e-12);
}

TEST(FocusStageMapping, NoFocusCoordinatesWithoutAStageOrScreenshot) {
    const RenderLayout L(Size{1000, 600}, example(), 1);
    // A stage of zero, negative or NaN width or height gives no scale to map by, so no point comes
    // back.
    EXPECT_FALSE(L.shotPoint({10, 10}, {0, 502}));
    EXPECT_FALSE(L.shotPoint({10, 10}, {702, -1}));
    EXPECT_FALSE(L.shotPoint({10, 10}, {nan, 502}));
    RenderLayout noScreen = L;
    noScreen.screenRect.size.width = 0;
    EXPECT_FALSE(noScreen.shotPoint({10, 10}, stage));
    // A tilted layout whose projection has no inverse gives nothing.
    RenderLayout collapsed = L;
    collapsed.projection = PerspectiveProjection{};
    EXPECT_FALSE(collapsed.shotPoint({351, 251}, stage));
}

TEST(FocusStageMapping, HandlesOfTheStandardFocus) {
    const RenderLayout L(Size{1000, 600}, example(), 1);
    const std::vector<Point> expected{{226, 311}, {351, 311}, {476, 311}, {476, 251},
                                      {476, 191}, {351, 191}, {226, 191}, {226, 251}};
    for (double strength : {0.6, 0.0}) {   // strength 0 still has handles
        FocusSettings f = standardFocus;
        f.strength = strength;
        const auto handles = L.focusHandles(f, stage);
        // Corners and side middles in a fixed order: from 226, 311 along y 311 to 476, along the x
        // 476 side to y 191, back along y 191, then the middle of the x 226 side.
        ASSERT_EQ(handles.size(), 8u);
        for (int i = 0; i < 8; ++i) expectNear(handles[i], expected[i]);
    }
}

TEST(FocusStageMapping, OutlineOfTheStandardFocus) {
    const RenderLayout L(Size{1000, 600}, example(), 1);
    for (double strength : {0.6, 0.0}) {
        FocusSettings f = standardFocus;
        f.strength = strength;
        const platform::Path path = L.focusOutline(f, stage);
        const auto& outline = path.elements();
        ASSERT_EQ(outline.size(), 10u);   // a rounded rectangle: four sides and four corners
        EXPECT_EQ(outline.back().kind, Kind::close);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        // The closing element is skipped; the bounds come from the nine elements before it.
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            minX = std::min(minX, outline[i].end().x);
            maxX = std::max(maxX, outline[i].end().x);
            minY = std::min(minY, outline[i].end().y);
            maxY = std::max(maxY, outline[i].end().y);
        }
        EXPECT_NEAR(minX, 226, 1e-9);
        EXPECT_NEAR(maxX, 476, 1e-9);
        EXPECT_NEAR(minY, 191, 1e-9);
        EXPECT_NEAR(maxY, 311, 1e-9);
        // Corners of 28.8 box pixels, 14.4 stage points: the outline starts on the lower
        // edge (stage y 311) that far in from the left.
        EXPECT_EQ(outline[0].kind, Kind::moveTo);
        expectNear(outline[0].end(), {226 + 14.4, 311});
        // Element 1 runs along y 311 to 476 - 14.4, and the corner curve after it ends 14.4 along
        // the x 476 side.
        expectNear(outline[2].end(), {476, 311 - 14.4});
    }
}

TEST(FocusStageMapping, CircleOutlineIsTheInscribedEllipse) {
    const RenderLayout L(Size{1000, 600}, example(), 1);
    FocusSettings f = standardFocus;
    f.shape = FocusSettings::Shape::circle;
    const platform::Path path = L.focusOutline(f, stage);
    const auto& outline = path.elements();
    // A move, four curves and the close.
    ASSERT_EQ(outline.size(), 6u);
    // The ends of its four curves are the middles of the area's sides.
    expectNear(outline[0].end(), {476, 251});
    expectNear(outline[1].end(), {351, 191});
    expectNear(outline[2].end(), {226, 251});
    expectNear(outline[3].end(), {351, 311});
}

TEST(FocusStageMapping, NothingOnACanvasWithoutArea) {
    RenderLayout L(Size{1000, 600}, example(), 1);
    L.canvasSize = {0, 1004};
    EXPECT_TRUE(L.focusOutline(standardFocus, stage).isEmpty());
    EXPECT_TRUE(L.focusHandles(standardFocus, stage).empty());
    RenderLayout empty;
    EXPECT_TRUE(empty.focusOutline(standardFocus, stage).isEmpty());
    EXPECT_TRUE(empty.focusHandles(standardFocus, stage).empty());
}

TEST(FocusStageMapping, TiltedHandlesMapBackToTheFocusArea) {
    // Forward through the projection for the handles, backward for the stage point: the two
    // must meet at the area's own corners and side middles.
    BeautifySettings s = example();
    s.tilt = {-18, 8, 2, 2.2};
    s.frame = FrameStyle::window;
    s.inset.width = 0.03;
    const RenderLayout L(Size{1000, 600}, s, 1);
    // The checks below only test the projection path when the tilt actually produced one.
    ASSERT_TRUE(L.projection.has_value());
    const FocusSettings f{0.6, 0.4, 0.3, 0.5, 0.4, FocusSettings::Shape::rectangle};
    // These bounds follow from centre 0.4, 0.3 and size 0.5 x 0.4: 0.4 plus or minus 0.25, and 0.3
    // plus or minus 0.2.
    const double left = 0.15, right = 0.65, top = 0.1, bottom = 0.5;
    const std::vector<Point> expected{{left, bottom}, {0.4, bottom}, {right, bottom}, {right, 0.3},
                                      {right, top},   {0.4, top},    {left, top},     {left, 0.3}};
    const auto handles = L.focusHandles(f, stage);
    ASSERT_EQ(handles.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const auto back = L.shotPoint(handles[i], stage);
        ASSERT_TRUE(back.has_value());
        expectNear(*back, expected[i], 1e-9);
    }
}

TEST(FocusStageMapping, TiltedOutlineIsFlattenedAndFollowsTheArea) {
    BeautifySettings s = example();
    s.tilt = {19, 8, 0, 1.7};
    const RenderLayout L(Size{1000, 600}, s, 1);
    ASSERT_TRUE(L.projection.has_value());
    const platform::Path path = L.focusOutline(standardFocus, stage);
    const auto& outline = path.elements();
    // A move, four straight sides, each corner flattened into eight line segments, and the close:
    // 38 elements in all.
    ASSERT_EQ(outline.size(), 1u + 4 + 4 * 8 + 1);
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        EXPECT_EQ(outline[i].kind, Kind::lineTo);
    }
    // Every point of it lies on the area's border, read back as focus coordinates.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const auto p = L.shotPoint(outline[i].end(), stage);
        ASSERT_TRUE(p.has_value());
        EXPECT_GE(p->x, 0.25 - 1e-9);
        EXPECT_LE(p->x, 0.75 + 1e-9);
        EXPECT_GE(p->y, 0.3 - 1e-9);
        EXPECT_LE(p->y, 0.7 + 1e-9);
    }
    const auto start = L.shotPoint(outline[0].end(), stage);
    // The start lies on the y 0.7 side, in from x 0.25 by the 28.8-pixel corner radius, which over
    // the 1000-pixel screenshot width is 0.0288.
    expectNear(*start, {0.25 + 28.8 / 1000, 0.7}, 1e-9);
}

}  // namespace
}  // namespace pelmora
