/*
 * Tests the film-grain overlay. A deterministic noise sequence fills a 128-pixel tile, drawGrain
 * repeats that tile over the canvas at a chosen scale, and RenderCache::shared keeps one tile per
 * strength. Expected pixels are rebuilt from GrainNoise and grainTile, then compared with what
 * drawGrain leaves on a grey canvas. This pins down the tile layout, the source-atop blend, the
 * repeat period, and identical output across runs and threads.
 */
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "render/Grain.h"
#include "render/RenderCache.h"

namespace pelmora {
namespace {

using platform::GraphicsContext;
using platform::Image;
using platform::Pixel8;
using namespace platform::testing_support;

RenderLayout grainLayout(double strength, double scale) {
    RenderLayout layout;
    layout.grainStrength = strength;
    layout.grainScale = scale;
    return layout;
}

// The shared cache outlives each test, so tests that count tiles, or make threads build one, empty
// it first.
void purgeShared() {
    RenderCache::shared().purge();
}

// An opaque mid-grey canvas with grain drawn over it.
Image grainOnGrey(int width, int height, double strength, double scale) {
    // An opaque 0.5 grey stores 128 in each channel, which is the base the blend formulas below
    // add onto.
    GraphicsContext ctx = context(width, height);
    ctx.setFillColor({0.5, 0.5, 0.5, 1});
    ctx.fillRect({0, 0, double(width), double(height)});
    drawGrain(ctx, grainLayout(strength, scale));
    return std::move(ctx).takeImage();
}

// Every fresh GrainNoise starts at these values, and the tile checks below rely on that.
TEST(GrainNoiseTest, StartsWithTheKnownSequence) {
    GrainNoise noise;
    const double expected[] = {0.847897, 0.704943, 0.648027, 0.196433, -0.229782};
    for (double e : expected) EXPECT_NEAR(noise.nextSigned(), e, 1e-6);
}

TEST(GrainTileTest, PixelsAreTheSequenceRowByRowFromTheBottomLeft) {
    const double strength = 0.05;
    const auto tile = grainTile(strength);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->width(), 128);
    ASSERT_EQ(tile->height(), 128);
    GrainNoise noise;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double v = noise.nextSigned();
            // A positive value gives white and a negative value gives black, each premultiplied at
            // alpha equal to the value's magnitude times strength.
            const Pixel8 expected = v >= 0 ? premultiplied(1, 1, 1, v * strength) : premultiplied(0, 0, 0, -v * strength);
            ASSERT_TRUE(near(at(*tile, x, y), expected, 0)) << x << "," << y;
        }
    }
    // 0.847897 x 0.05 of 255 is 10.8: the bottom-left speck is white at 11.
    EXPECT_EQ(at(*tile, 0, 0), (Pixel8{11, 11, 11, 11}));
    // 0.229782 x 0.05 of 255 is 2.9, so this speck is black at alpha 3.
    EXPECT_EQ(at(*tile, 4, 0), (Pixel8{0, 0, 0, 3}));
}

TEST(GrainTest, StrengthZeroDrawsNothingAndMakesNoTile) {
    purgeShared();
    // Zero, negative and not-a-number strengths all leave the grey untouched and build no tile.
    for (double strength : {0.0, -0.01, std::nan("")}) {
        const Image image = grainOnGrey(40, 30, strength, 1);
        for (int y = 0; y < 30; y += 7)
            for (int x = 0; x < 40; x += 7) EXPECT_EQ(at(image, x, y), (Pixel8{128, 128, 128, 255}));
    }
    EXPECT_EQ(RenderCache::shared().counts().grainTiles, 0u);
}

TEST(GrainTest, TileLiesAtopTheCanvasAndRepeatsEvery128Pixels) {
    purgeShared();
    const double strength = 0.05;
    const Image image = grainOnGrey(300, 200, strength, 1);
    const Image tile = *grainTile(strength);
    for (int y = 0; y < 200; y += 9) {
        for (int x = 0; x < 300; x += 7) {
            // Wrapping by 128 checks that the tile repeats across the canvas. At (0, 0), the speck
            // of 11 at alpha 11 gives 11 + 128 x 244/255, which rounds to 133.
            const Pixel8 t = at(tile, x % 128, y % 128);
            // Source-atop on an opaque canvas: grain + canvas x (1 - grain alpha).
            const int level = int(std::lround(t.r + 128 * (1 - t.a / 255.0)));
            ASSERT_TRUE(near(at(image, x, y), Pixel8{std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 255}, 1))
                << x << "," << y;
        }
    }
    EXPECT_TRUE(RenderCache::shared().grainTile(strength));
}

TEST(GrainTest, ScaleTwoRepeatsEvery256Pixels) {
    const Image image = grainOnGrey(600, 300, 0.05, 2);
    int differentAt128 = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 300; x += 3) {
            EXPECT_EQ(at(image, x, y), at(image, x + 256, y)) << x << "," << y;
            EXPECT_EQ(at(image, x % 256, y), at(image, x % 256, y + 256)) << x << "," << y;
            // At scale 2, a shift of 128 lands halfway through the enlarged tile, so most of the
            // 4000 samples must differ there.
            if (!(at(image, x, y) == at(image, x + 128, y))) ++differentAt128;
        }
    }
    EXPECT_GT(differentAt128, 1000);
    // Each tile pixel spreads over 2 x 2 canvas pixels: the canvas at (2x, 2y) stands close
    // to tile pixel (x, y).
    const Image tile = *grainTile(0.05);
    int close = 0;
    for (int x = 0; x < 128; ++x) {
        const Pixel8 t = at(tile, x, 10);
        const int level = int(std::lround(t.r + 128 * (1 - t.a / 255.0)));
        if (std::abs(at(image, 2 * x, 20).r - level) <= 2) ++close;
    }
    // More than half of the 128 samples within 2 levels of their tile pixel is enough to pass.
    EXPECT_GT(close, 64);
}

TEST(GrainTest, TransparentPartsOfTheCanvasStayTransparent) {
    GraphicsContext ctx = context(200, 100);
    ctx.setFillColor({0.2, 0.4, 0.6, 0.5});
    ctx.fillRect({0, 0, 100, 100});  // left half half-transparent, right half empty
    drawGrain(ctx, grainLayout(0.05, 1));
    const Image image = std::move(ctx).takeImage();
    // Source-atop keeps the empty right half at zero and the left half's alpha at 0.5, which is
    // stored as 128.
    for (int y = 0; y < 100; y += 3) {
        for (int x = 100; x < 200; x += 3) ASSERT_EQ(at(image, x, y), (Pixel8{0, 0, 0, 0})) << x << "," << y;
        EXPECT_EQ(at(image, 10, y).a, 128);  // the grain never changes coverage
    }
}

TEST(GrainTest, SamePixelsOnEveryRunAndOnConcurrentThreads) {
    purgeShared();
    const Image first = grainOnGrey(260, 140, 0.03, 1);
    // Purging again makes the six threads race to build the tile themselves instead of reusing the
    // first run's.
    purgeShared();
    std::vector<Image> results(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = grainOnGrey(260, 140, 0.03, 1); });
    for (auto& t : threads) t.join();
    // Each row is compared as 260 four-byte pixels against the single-threaded run.
    for (const Image& image : results) {
        for (int y = 0; y < 140; ++y)
            ASSERT_EQ(0, std::memcmp(first.row(y), image.row(y), 260 * 4)) << "row " << y;
    }
}

TEST(GrainTest, CanvasSmallerThanOneCellShowsTheLowerLeftOfTheTile) {
    // A 50 x 20 canvas shows tile pixels at their own coordinates, so the tile is anchored at the
    // canvas's lower-left corner.
    const Image image = grainOnGrey(50, 20, 0.05, 1);
    const Image tile = *grainTile(0.05);
    for (int y = 0; y < 20; y += 4) {
        for (int x = 0; x < 50; x += 5) {
            const Pixel8 t = at(tile, x, y);
            const int level = int(std::lround(t.r + 128 * (1 - t.a / 255.0)));
            EXPECT_NEAR(at(image, x, y).r, level, 1) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace pelmora
