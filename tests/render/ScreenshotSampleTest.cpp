/*
 * Checks the colour sampling of screenshots. averageColor gives the opaque mean of premultiplied
 * pixels, so transparency counts as black, and an empty image gives mid grey. dominantHue returns
 * a mean of hue taken on the circle and weighted by saturation, over pixels within lightness and
 * saturation bounds, or nothing when fewer than sixteen qualify. screenshotColors bundles both
 * results, and matchedBackdrop turns them into a mesh backdrop. Test images come from pixel
 * functions written through an ImageBuffer, and 16-bit images are checked to sample like 8-bit
 * ones.
 */
#include "render/ScreenshotSample.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using platform::Image;
using platform::ImageBuffer;
using platform::Pixel8;
using platform::PixelDepth;

// An 8-bit image whose premultiplied pixels come from a function of (x, y), y from the top.
Image imageOf(int width, int height, const std::function<Pixel8(int, int)>& pixel) {
    auto buffer = ImageBuffer::make(width, height);
    EXPECT_TRUE(buffer);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->row(y);
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixel(x, y);
            // Bytes go in as given, r, g, b, a per pixel, so callers pass values that are already
            // premultiplied, such as {128, 0, 0, 128}.
            row[4 * x] = p.r, row[4 * x + 1] = p.g, row[4 * x + 2] = p.b, row[4 * x + 3] = p.a;
        }
    }
    return std::move(*buffer).freeze();
}

Image uniform(int width, int height, Pixel8 p) {
    return imageOf(width, height, [p](int, int) { return p; });
}

// A 32 x 32 image (sampled as it is) with the first `count` pixels coloured and the rest grey.
Image withColouredPixels(int count, Pixel8 colour) {
    // Pixels are counted row by row from the top. A count of 16 colours half of row 0, and 1024
    // colours the whole image.
    return imageOf(32, 32, [=](int x, int y) {
        return y * 32 + x < count ? colour : Pixel8{128, 128, 128, 255};
    });
}

constexpr Pixel8 opaqueWhite{255, 255, 255, 255};
constexpr Pixel8 clearRed{200, 40, 40, 255};     // lightness 0.47, saturation 0.67, hue 0
constexpr Pixel8 clearGreen{40, 200, 40, 255};   // hue 120

// Alpha is compared exactly because the samplers always return opaque colours.
void expectColor(const RGBAColor& actual, const RGBAColor& expected, double tolerance) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_EQ(actual.alpha, 1);
}

TEST(ScreenshotSample, AverageCountsEveryPixelOnceTransparentAsBlack) {
    struct Case { const char* name; Image image; RGBAColor expected; double tolerance; };
    // Half-transparent red {128, 0, 0, 128} averages to 128/255 red with alpha dropped, which
    // darkens it. In the 32 × 32 grid, 256 of the 1024 pixels are white, which gives exactly 0.25.
    const Case cases[] = {
        {"transparent", uniform(300, 200, {0, 0, 0, 0}), {0, 0, 0, 1}, 0},
        {"white", uniform(640, 400, opaqueWhite), {1, 1, 1, 1}, 0},
        {"half-transparent red, darkened", uniform(50, 70, {128, 0, 0, 128}), {128 / 255.0, 0, 0, 1}, 1 / 255.0},
        {"red left half, blue right half", imageOf(64, 64, [](int x, int) {
             return x < 32 ? Pixel8{255, 0, 0, 255} : Pixel8{0, 0, 255, 255};
         }), {0.5, 0, 0.5, 1}, 1 / 255.0},
        {"one quarter white on black, exact grid",
         imageOf(32, 32, [](int x, int y) { return x < 16 && y < 16 ? opaqueWhite : Pixel8{0, 0, 0, 255}; }),
         {0.25, 0.25, 0.25, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(averageColor(c.image), c.expected, c.tolerance);
    }
}

TEST(ScreenshotSample, DeepImagesSampleLikeEightBitOnes) {
    const Image eight = uniform(90, 40, {51, 153, 204, 255});
    // 51, 153 and 204 out of 255 are 0.2, 0.6 and 0.8, which the 16-bit copy must still give.
    auto deep = eight.qImage().convertToFormat(QImage::Format_RGBA64_Premultiplied);
    const auto deepImage = Image::fromQImage(deep, PixelDepth::sixteen);
    ASSERT_TRUE(deepImage);
    ASSERT_EQ(deepImage->depth(), PixelDepth::sixteen);
    expectColor(averageColor(*deepImage), {0.2, 0.6, 0.8, 1}, 1 / 255.0);
    ASSERT_TRUE(dominantHue(*deepImage));
    // For (0.2, 0.6, 0.8) blue is the largest channel, so the hue is 240 + 60 × (0.2 − 0.6) / 0.6
    // = 200.
    EXPECT_NEAR(*dominantHue(*deepImage), 200, 1);
}

TEST(ScreenshotSample, AnImageWithoutPixelsFallsBack) {
    const Image none;
    // Without pixels, the average falls back to grey 0.5, there is no hue, and the colours are the
    // default ScreenshotColors.
    expectColor(averageColor(none), {0.5, 0.5, 0.5, 1}, 0);
    EXPECT_EQ(dominantHue(none), std::nullopt);
    EXPECT_EQ(screenshotColors(none), ScreenshotColors{});
}

TEST(ScreenshotSample, DominantHueNeedsSixteenClearlyColouredPixels) {
    // Fifteen qualifying pixels are one too few; sixteen give exactly 120.
    EXPECT_EQ(dominantHue(withColouredPixels(15, clearGreen)), std::nullopt);
    ASSERT_TRUE(dominantHue(withColouredPixels(16, clearGreen)));
    EXPECT_NEAR(*dominantHue(withColouredPixels(16, clearGreen)), 120, 1e-9);
    EXPECT_NEAR(*dominantHue(withColouredPixels(1024, clearRed)), 0, 1e-9);
}

TEST(ScreenshotSample, PixelsOutsideTheBoundsNeverCount) {
    struct Case { const char* name; Pixel8 pixel; };
    // clearRed passes the bounds with lightness 0.47 and saturation 0.67; each case here fails one
    // of them.
    const Case cases[] = {
        {"too light", {255, 220, 220, 255}},   // lightness 0.93
        {"too dark", {70, 0, 0, 255}},         // lightness 0.14
        {"too grey", {150, 120, 120, 255}},    // saturation 0.13
        {"grey", {90, 90, 90, 255}},
        {"transparent", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dominantHue(uniform(32, 32, c.pixel)), std::nullopt);
        // Among them, sixteen clear pixels alone decide the hue.
        const Image mixed = imageOf(32, 32, [&](int x, int y) { return y == 0 && x < 16 ? clearGreen : c.pixel; });
        ASSERT_TRUE(dominantHue(mixed));
        EXPECT_NEAR(*dominantHue(mixed), 120, 1e-9);
    }
}

TEST(ScreenshotSample, HuesAverageOnTheCircle) {
    // Pure red (0 degrees) and a red of 340 degrees, both fully saturated, half each.
    const Image reds = imageOf(32, 32, [](int x, int) {
        // {255, 0, 85} has hue 60 × (0 − 85) / 255 = −20, that is 340. On the circle its mean with
        // 0 is 350, not the 170 of a plain average.
        return x % 2 ? Pixel8{255, 0, 0, 255} : Pixel8{255, 0, 85, 255};
    });
    ASSERT_TRUE(dominantHue(reds));
    EXPECT_NEAR(*dominantHue(reds), 350, 1e-9);

    // The more saturated of two hues pulls the mean toward it.
    const Image weighted = imageOf(32, 32, [](int x, int) {
        // {191, 191, 64} has hue 60 but about half the saturation of pure red, so the mean lands
        // below the midpoint of 30.
        return x % 2 ? Pixel8{255, 0, 0, 255} : Pixel8{191, 191, 64, 255};   // 0 and 60 degrees
    });
    const auto hue = dominantHue(weighted);
    ASSERT_TRUE(hue);
    EXPECT_GT(*hue, 0);
    EXPECT_LT(*hue, 30);
}

TEST(ScreenshotSample, MatchedBackdropOfWorkedExamples) {
    const Image transparent = uniform(120, 80, {0, 0, 0, 0});
    EXPECT_EQ(matchedBackdrop(transparent),
              (ScreenshotColors{{0, 0, 0, 1}, std::nullopt}.matchedBackdrop()));
    const auto pale = matchedBackdrop(transparent);
    // A black average gives a pale mesh base, and a white average gives a deep one.
    expectColor(pale.asMesh()->base, {0.759, 0.778, 0.901, 1}, 0.0005);

    const auto deep = matchedBackdrop(uniform(200, 100, opaqueWhite));
    expectColor(deep.asMesh()->base, {0.157, 0.187, 0.383, 1}, 0.0005);

    // A colourful light screenshot: the mesh takes its hue and is deep.
    const Image green = uniform(64, 64, clearGreen);
    // screenshotColors must agree with averageColor and dominantHue called on their own, and its
    // matchedBackdrop with the free function.
    const ScreenshotColors colors = screenshotColors(green);
    EXPECT_EQ(colors.dominantHue, dominantHue(green));
    EXPECT_EQ(colors.average, averageColor(green));
    EXPECT_EQ(matchedBackdrop(green), colors.matchedBackdrop());
    ASSERT_TRUE(colors.dominantHue);
    EXPECT_NEAR(*colors.dominantHue, 120, 1e-9);
}

}  // namespace
}  // namespace pelmora
