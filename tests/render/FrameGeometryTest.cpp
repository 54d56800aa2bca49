/*
 * Checks FrameRenderer's layout arithmetic for each frame style against fixed expected rectangles:
 * the framed canvas size, where the shot sits, the bar strip, the sheets behind a stack frame and
 * their scaled rounded outlines. Tiny, negative and not-a-number sizes and radii must still give a
 * usable result instead of failing. GeometryPrinting.h makes mismatched Size and Rect values
 * readable in failures.
 */
#include "render/FrameGeometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

namespace pelmora {
namespace {

using platform::Rect;
using platform::Size;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(FrameGeometry, EachStyleSizesTheFramedShot) {
    struct Case {
        Size shot;
        FrameStyle style;
        Size framed;
        Rect screen;
        Rect bar;
    };
    // Bars go below the screen and the stack offset goes above it, so only glass widens the
    // canvas. Its margin of 30 at 1440 x 900, and 18 at 800 x 600, surrounds the screen on all
    // four sides.
    const Case cases[] = {
        {{1440, 900}, FrameStyle::none, {1440, 900}, {0, 0, 1440, 900}, {}},
        {{1440, 900}, FrameStyle::window, {1440, 959}, {0, 0, 1440, 900}, {0, 900, 1440, 59}},
        {{1440, 900}, FrameStyle::browser, {1440, 1002}, {0, 0, 1440, 900}, {0, 900, 1440, 102}},
        {{1440, 900}, FrameStyle::stack, {1440, 957}, {0, 57, 1440, 900}, {}},
        {{1440, 900}, FrameStyle::glass, {1500, 960}, {30, 30, 1440, 900}, {}},
        {{800, 600}, FrameStyle::window, {800, 636}, {0, 0, 800, 600}, {0, 600, 800, 36}},
        {{800, 600}, FrameStyle::browser, {800, 662}, {0, 0, 800, 600}, {0, 600, 800, 62}},
        {{800, 600}, FrameStyle::stack, {800, 635}, {0, 35, 800, 600}, {}},
        {{800, 600}, FrameStyle::glass, {836, 636}, {18, 18, 800, 600}, {}},
    };
    for (const auto& c : cases) {
        // Each style appears at two widths, so the label names both the style and the width.
        SCOPED_TRACE(std::string(rawValue(c.style)) + " " + std::to_string(c.shot.width));
        const FrameGeometry g = FrameRenderer::geometry(c.shot, c.style);
        EXPECT_EQ(g.framedSize, c.framed);
        EXPECT_EQ(g.screenRect, c.screen);
        EXPECT_EQ(g.barRect, c.bar);
    }
    // The unit matches the square root of the shot's area: sqrt(1440 x 900) is 1138.42 and
    // sqrt(800 x 600) is 692.82.
    EXPECT_NEAR(FrameRenderer::geometry({1440, 900}, FrameStyle::none).unit, 1138.42, 0.005);
    EXPECT_NEAR(FrameRenderer::geometry({800, 600}, FrameStyle::glass).unit, 692.82, 0.005);
}

// Sides of 0 and 1 both give unit 1 and no bar. The last check shows that a side of 0.5 counts as
// 1, because sqrt(1 x 400) is 20.
TEST(FrameGeometry, TinyAndInvalidSidesStillGiveAGeometry) {
    for (FrameStyle style : allFrameStyles) {
        SCOPED_TRACE(std::string(rawValue(style)));
        for (Size shot : {Size{0, 0}, Size{1, 1}}) {
            const FrameGeometry g = FrameRenderer::geometry(shot, style);
            EXPECT_EQ(g.unit, 1);
            EXPECT_EQ(g.framedSize, shot);
            EXPECT_EQ(g.screenRect, (Rect{{0, 0}, shot}));
            EXPECT_EQ(g.barRect.height(), 0);
        }
        // A side that is negative or not a number counts as 0.
        EXPECT_EQ(FrameRenderer::geometry({-5, 10}, style), FrameRenderer::geometry({0, 10}, style));
        EXPECT_EQ(FrameRenderer::geometry({nan, 10}, style), FrameRenderer::geometry({0, 10}, style));
        // A side below 1 does not shrink the unit.
        EXPECT_EQ(FrameRenderer::geometry({0.5, 400}, style).unit, 20);
    }
}

TEST(FrameGeometry, StackLayersPeekOutBelowTheScreen) {
    const FrameGeometry g = FrameRenderer::geometry({1440, 900}, FrameStyle::stack);
    const auto layers = FrameRenderer::stackLayers(g, FrameStyle::stack);
    ASSERT_EQ(layers.size(), 2u);
    // The back sheet is 84 percent of the 1440 screen width and centred, with 115.2 on each side.
    // The middle sheet is 92 percent, with 57.6 a side, and sits at half the 57 stack offset,
    // 28.5.
    const Rect back{115.2, 0, 1209.6, 900};
    const Rect middle{57.6, 28.5, 1324.8, 900};
    for (int i = 0; i < 2; ++i) {
        const Rect& expected = i == 0 ? back : middle;
        EXPECT_NEAR(layers[i].minX(), expected.minX(), 1e-9);
        EXPECT_NEAR(layers[i].minY(), expected.minY(), 1e-9);
        EXPECT_NEAR(layers[i].width(), expected.width(), 1e-9);
        EXPECT_NEAR(layers[i].height(), expected.height(), 1e-9);
    }
    // Styles other than stack get neither sheets nor an outline.
    for (FrameStyle style : {FrameStyle::none, FrameStyle::window, FrameStyle::browser, FrameStyle::glass}) {
        EXPECT_TRUE(FrameRenderer::stackLayers(FrameRenderer::geometry({1440, 900}, style), style).empty());
        EXPECT_FALSE(FrameRenderer::outline(style, {1440, 900}, 1, 10).has_value());
    }
}

TEST(FrameGeometry, StackOutlineIsTheSheetsAndTheScreenScaled) {
    // At scale 0.5 every unscaled stack number halves: 115.2 becomes 57.6, 28.5 becomes 14.25, and
    // the 1440 x 900 screen becomes 720 x 450.
    const auto outline = FrameRenderer::outline(FrameStyle::stack, {1440, 900}, 0.5, 20);
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->size(), 3u);
    EXPECT_NEAR((*outline)[0].rect.minX(), 57.6, 1e-9);
    EXPECT_NEAR((*outline)[0].rect.width(), 604.8, 1e-9);
    EXPECT_EQ((*outline)[0].rect.minY(), 0);
    EXPECT_NEAR((*outline)[1].rect.minY(), 14.25, 1e-9);
    EXPECT_EQ((*outline)[2].rect, (Rect{0, 28.5, 720, 450}));
    for (const RoundedRect& r : *outline) EXPECT_EQ(r.radius, 20);
}

TEST(FrameGeometry, StackOutlineLimitsTheRadiusPerSheet) {
    // A narrow tall shot: the sheets are 8.4, 9.2 and 10 wide.
    struct Case { double radius; double back, middle, screen; };
    // Each sheet's radius is capped at half its width (4.2, 4.6 and 5), so 4.5 is cut only on the
    // back sheet. Negative and not-a-number radii become 0.
    const Case cases[] = {
        {4.5, 4.2, 4.5, 4.5},
        {100, 4.2, 4.6, 5},
        {-3, 0, 0, 0},
        {nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto outline = FrameRenderer::outline(FrameStyle::stack, {10, 100}, 1, c.radius);
        ASSERT_TRUE(outline.has_value());
        EXPECT_NEAR((*outline)[0].radius, c.back, 1e-9) << c.radius;
        EXPECT_NEAR((*outline)[1].radius, c.middle, 1e-9) << c.radius;
        EXPECT_NEAR((*outline)[2].radius, c.screen, 1e-9) << c.radius;
    }
}

}  // namespace
}  // namespace pelmora
