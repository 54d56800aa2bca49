#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

// Share of a Gaussian of `sigma` beyond a straight edge at signed distance d (inside > 0).
double edgeCoverage(double d, double sigma) { return 0.5 * std::erfc(-d / (sigma * std::sqrt(2.0))); }

TEST(GraphicsShadow, OffsetIsInDevicePixelsWithYUp) {
    struct Case { double dx, dy; };
    for (const Case c : {Case{6, -4}, Case{-3, 5}}) {
        GraphicsContext ctx = context(40, 40);
        ctx.scale(2, 2);  // the shape scales, the offset does not
        ctx.setShadow({{c.dx, c.dy}, 0, {0, 0, 0, 0.5}});
        ctx.setFillColor(red);
        ctx.fillRect({5, 5, 5, 5});  // device (10, 10) to (20, 20)
        const Image out = image(ctx);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool shape = x >= 10 && x < 20 && y >= 10 && y < 20;
                const bool shadow = x >= 10 + c.dx && x < 20 + c.dx && y >= 10 + c.dy && y < 20 + c.dy;
                const Pixel8 expected = shape ? premultiplied(1, 0, 0, 1) : shadow ? premultiplied(0, 0, 0, 0.5) : Pixel8{};
                ASSERT_TRUE(near(at(out, x, y), expected, 1)) << x << "," << y << " offset " << c.dx << "," << c.dy;
            }
    }
}

TEST(GraphicsShadow, BlurIsAGaussianThatEndsWithinTheBlurDistance) {
    // The shape lies wholly outside the bitmap; only its shadow, moved in, shows: a straight
    // vertical edge at x = 30 blurred by 12 (sigma 4), the shadow filling the right side.
    GraphicsContext ctx = context(60, 20);
    ctx.setShadow({{-130, 0}, 12, {0, 0, 0, 1}});
    ctx.fillRect({160, -100, 1000, 220});
    const Image out = image(ctx);
    for (int y : {0, 10, 19})
        for (int x = 0; x < 60; ++x) {
            const double d = x + 0.5 - 30;
            const Pixel8 expected = premultiplied(0, 0, 0, edgeCoverage(d, 4));
            ASSERT_TRUE(near(at(out, x, y), expected, 2)) << x << "," << y;
            if (d < -12) {
                ASSERT_EQ(at(out, x, y).a, 0) << x;
            }
            if (d > 12) {
                ASSERT_EQ(at(out, x, y).a, 255) << x;
            }
        }
}

TEST(GraphicsShadow, ShapesBeyondTheBitmapCastWithoutACutAtItsEdge) {
    // A band running off the top and bottom of the bitmap, hidden by a clip that keeps only
    // the left half, where its shadow falls: every row shows the same unfaded profile.
    GraphicsContext ctx = context(40, 40);
    ctx.clipToRect({0, 0, 20, 40});
    ctx.setShadow({{0, 0}, 9, {0, 0, 1, 0.5}});
    ctx.fillRect({20, -100, 200, 300});
    const Image out = image(ctx);
    for (int y : {0, 1, 20, 38, 39})
        for (int x = 0; x < 40; ++x) {
            const double a = x < 20 ? 0.5 * edgeCoverage(x + 0.5 - 20, 3) : 0;
            ASSERT_TRUE(near(at(out, x, y), premultiplied(0, 0, 1, a), 2)) << x << "," << y;
        }
}

TEST(GraphicsShadow, LiesBeneathTheFillAndEndsWithTheState) {
    GraphicsContext ctx = context(4, 1);
    ctx.saveState();
    ctx.setShadow({{0, 0}, 0, {0, 0, 0, 1}});
    ctx.setFillColor({1, 0, 0, 0.5});
    ctx.fillRect({0, 0, 1, 1});  // half-transparent red over its own black shadow
    ctx.restoreState();
    ctx.setFillColor({1, 0, 0, 0.5});
    ctx.fillRect({1, 0, 1, 1});
    ctx.setShadow({{1, 0}, 0, {0, 0, 0, 1}});
    ctx.clearShadow();
    ctx.fillRect({2, 0, 1, 1});
    const Image out = image(ctx);
    EXPECT_TRUE(near(at(out, 0, 0), {128, 0, 0, 255}, 1));
    EXPECT_TRUE(near(at(out, 1, 0), premultiplied(1, 0, 0, 0.5), 1));
    EXPECT_TRUE(near(at(out, 2, 0), premultiplied(1, 0, 0, 0.5), 1));
    EXPECT_EQ(at(out, 3, 0), Pixel8{});
}

TEST(GraphicsShadow, FollowsTheFillRule) {
    // A ring filled even-odd, its shadow moved clear of it: the hole casts nothing.
    Path ring = Path::rect({2, 2, 12, 12});
    ring.addRect({5, 5, 6, 6});
    GraphicsContext ctx = context(40, 16);
    ctx.setShadow({{20, 0}, 0, {0, 0, 0, 1}});
    ctx.fillPath(ring, FillRule::evenOdd);
    const Image out = image(ctx);
    EXPECT_EQ(at(out, 23, 8).a, 255);  // the shadow of the ring's left side
    EXPECT_EQ(at(out, 28, 8).a, 0);    // the shadow of the hole
    EXPECT_EQ(at(out, 8, 8).a, 0);     // the hole itself
}

TEST(GraphicsShadow, StrokesCastToo) {
    GraphicsContext ctx = context(20, 10);
    Path line;
    line.moveTo({2, 8});
    line.lineTo({18, 8});
    ctx.setLineWidth(2);
    ctx.setShadow({{0, -5}, 0, {0, 0, 0, 1}});
    ctx.setStrokeColor(white);
    ctx.strokePath(line);
    const Image out = image(ctx);
    EXPECT_EQ(at(out, 10, 8), (Pixel8{255, 255, 255, 255}));
    EXPECT_EQ(at(out, 10, 2), (Pixel8{0, 0, 0, 255}));
    EXPECT_EQ(at(out, 10, 5), Pixel8{});
}

}  // namespace
}  // namespace pelmora::platform
