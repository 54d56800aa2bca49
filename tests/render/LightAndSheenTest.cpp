#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "render/LightAndSheen.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Pixel8;
using namespace platform::testing_support;

RenderLayout lit(double light, double sheen, TiltSettings tilt) {
    RenderLayout layout;
    layout.lightStrength = light;
    layout.sheenStrength = sheen;
    layout.tilt = tilt;
    return layout;
}

TEST(SheenFactorTest, GrowsAsTheShotTurnsAway) {
    struct Case {
        double pan, tilt, factor;
    };
    const Case cases[] = {
        {0, 0, 0}, {60, 0, std::sqrt(3.0) / 2}, {0, -30, 0.5}, {30, 30, std::sqrt(1 - 0.5625)}, {90, 0, 1}, {180, 0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(sheenFactor(c.pan, c.tilt), c.factor, 1e-7) << c.pan << " " << c.tilt;
    EXPECT_EQ(sheenFactor(std::nan(""), 0), 0);
}

TEST(LightLayerTest, NothingWithoutLightOrSheenOrSize) {
    struct Case {
        const char* name;
        RenderLayout layout;
        double width, height;
    };
    const Case cases[] = {
        {"neither", lit(0, 0, {20, 10, 0, 2.2}), 300, 200},
        {"sheen on a flat shot", lit(0, 1, {0, 0, 15, 2.2}), 300, 200},
        {"no width", lit(0.5, 0, {}), 0, 200},
        {"negative height", lit(0.5, 0.5, {10, 0, 0, 2.2}), 300, -1},
    };
    for (const Case& c : cases) EXPECT_FALSE(lightLayer(c.layout, c.width, c.height)) << c.name;
}

TEST(LightLayerTest, LayerIsAtMost512OnItsLongSide) {
    struct Case {
        double width, height;
        int layerWidth, layerHeight;
    };
    const Case cases[] = {{2000, 1000, 512, 256}, {300, 200, 300, 200}, {600, 100, 512, 85}, {100, 5000, 10, 512}};
    for (const Case& c : cases) {
        const auto layer = lightLayer(lit(0.4, 0, {}), c.width, c.height);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->width(), c.layerWidth);
        EXPECT_EQ(layer->height(), c.layerHeight);
    }
}

// On a flat shot the cosine toward a light on the axis at distance D is D / |(x, y, D)|.
TEST(LightMapTest, FlatShotIsBrightestInTheMiddleAndDarkestInTheCorners) {
    const double aspect = 0.5, strength = 1;
    const Image map = lightMap(aspect, lit(strength, 0, {}));
    ASSERT_EQ(map.width(), 64);
    const double d = 3 * std::sqrt(aspect * aspect + 1);
    auto cosine = [&](int i, int j) {
        const double x = 2.0 * i / 63 - 1, y = (2.0 * j / 63 - 1) * aspect;
        return d / std::sqrt(x * x + y * y + d * d);
    };
    double sum = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) sum += cosine(i, j);
    const double mean = sum / 4096;
    auto expected = [&](int i, int j) {
        double t = (cosine(i, j) / mean - 1) * 3 * strength + 1;
        if (t > 1) t = 1 + 0.3 * (t - 1);
        const double alpha = std::min(1.0, std::abs(t - 1));
        return t < 1 ? premultiplied(0, 0, 0, alpha) : premultiplied(1, 1, 1, alpha);
    };
    for (auto [i, j] : {std::pair{0, 0}, {63, 63}, {31, 31}, {32, 40}, {10, 50}, {63, 20}})
        EXPECT_TRUE(near(at(map, i, j), expected(i, j), 1)) << i << "," << j;
    EXPECT_EQ(at(map, 31, 31).r, at(map, 31, 31).a);  // white in the middle
    EXPECT_EQ(at(map, 0, 0).r, 0);                    // black in the corner
    EXPECT_GT(at(map, 0, 0).a, at(map, 16, 16).a);
}

TEST(LightMapTest, TurnedShotIsLitOnTheSideTurnedTowardTheLight) {
    // A positive pan turns the right edge away and the left edge toward the light, which
    // the left then meets more squarely: cosines 0.971 at the left edge, 0.741 at the right
    // (aspect 0.6, light distance 3.5).
    const Image map = lightMap(0.6, lit(0.8, 0, {30, 0, 0, 2.2}));
    EXPECT_EQ(at(map, 0, 32).r, at(map, 0, 32).a);
    EXPECT_GT(at(map, 0, 32).a, 20);
    EXPECT_EQ(at(map, 63, 32).r, 0);
    EXPECT_GT(at(map, 63, 32).a, 20);
    // Tilted instead, the light changes from bottom to top, not across.
    const Image tilted = lightMap(0.6, lit(0.8, 0, {0, 20, 0, 2.2}));
    EXPECT_EQ(at(tilted, 5, 10), at(tilted, 58, 10));
    EXPECT_NE(at(tilted, 32, 2), at(tilted, 32, 61));
}

TEST(LightLayerTest, SheenBandRunsAcrossTheTurn) {
    // Tilt alone: the band runs straight across, each row one colour but for the dither.
    const double tiltA = 20;
    const auto rows = lightLayer(lit(0, 1, {0, tiltA, 0, 2.2}), 300, 200);
    ASSERT_TRUE(rows);
    for (int y = 0; y < 200; y += 5)
        for (int x = 0; x < 300; x += 37) ASSERT_TRUE(near(at(*rows, x, y), at(*rows, 0, y), 1)) << x << "," << y;
    // Its brightest line lies 0.208 of the half diagonal below the middle, at alpha
    // 0.16 x sin(tilt).
    const double reach = std::sqrt(300.0 * 300 + 200 * 200) / 2;
    const int peak = int(100 - 0.208 * reach);
    const double alpha = 0.16 * std::sin(tiltA * M_PI / 180);
    EXPECT_TRUE(near(at(*rows, 150, peak), premultiplied(1, 1, 1, alpha), 1));
    EXPECT_LT(at(*rows, 150, 199).a, at(*rows, 150, peak).a - 5);
    EXPECT_LT(at(*rows, 150, 0).a, at(*rows, 150, peak).a);

    // Pan alone: the band runs up and down, each column one colour but for the dither.
    const auto columns = lightLayer(lit(0, 1, {30, 0, 0, 2.2}), 300, 200);
    ASSERT_TRUE(columns);
    for (int x = 0; x < 300; x += 5)
        for (int y = 0; y < 200; y += 37)
            ASSERT_TRUE(near(at(*columns, x, y), at(*columns, x, 0), 1)) << x << "," << y;
}

}  // namespace
}  // namespace pelmora
