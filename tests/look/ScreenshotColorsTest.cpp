/*
 * Tests the colour helpers behind screenshot matching: rgbFromHSL against the standard HSL model,
 * the split of ScreenshotColors::isDark at relative luminance 0.18, and the mesh backdrop built by
 * matchedBackdrop. The backdrop tests turn each mesh colour back into hue, saturation and
 * lightness with a local inverse (hslOf). That way they check the recipe a colour was made from
 * rather than its raw channels. The expected lightness flips between the dark-average and
 * light-average cases. The hue is 232 when the second ScreenshotColors value is empty and that
 * value otherwise.
 */
#include "look/ScreenshotColors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "look/ScreenshotColorsTestSupport.h"

namespace pelmora {
namespace {

// Channels are compared within a tolerance, but alpha is compared exactly because every case
// expects it to come through as exactly 1.
void expectColor(const RGBAColor& actual, const RGBAColor& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_EQ(actual.alpha, expected.alpha);
}

TEST(RGBFromHSL, StandardModel) {
    struct Case { double h, s, l; RGBAColor expected; };
    // Hue is in degrees and 360 wraps back to red. Worked case {210, 0.5, 0.25}: chroma is (1 -
    // |2L - 1|)·S = 0.25, 210/60 = 3.5 falls in the cyan-to-blue sector, X = 0.25·(1 - |3.5 mod 2
    // - 1|) = 0.125 and m = L - C/2 = 0.125. That gives (0, 0.125, 0.25) + 0.125 = (0.125, 0.25,
    // 0.375).
    const Case cases[] = {
        {0, 1, 0.5, {1, 0, 0, 1}},
        {120, 1, 0.5, {0, 1, 0, 1}},
        {240, 1, 0.5, {0, 0, 1, 1}},
        {300, 1, 0.5, {1, 0, 1, 1}},
        {360, 1, 0.5, {1, 0, 0, 1}},
        {60, 1, 0.5, {1, 1, 0, 1}},
        {30, 1, 0.5, {1, 0.5, 0, 1}},
        {330, 1, 0.5, {1, 0, 0.5, 1}},
        {200, 0, 0.3, {0.3, 0.3, 0.3, 1}},
        {210, 0.5, 0.25, {0.125, 0.25, 0.375, 1}},
        {0, 1, 1, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        expectColor(rgbFromHSL(c.h, c.s, c.l), c.expected);
    }
}

TEST(ScreenshotColors, DarkBelowLuminanceOfPointOneEight) {
    const double grey = testing_support::greyOfLuminance018();
    // std::nextafter toward 0 gives the largest double below the boundary grey. The pair therefore
    // pins the rule exactly: luminance 0.18 is light, anything smaller is dark.
    const double below = std::nextafter(grey, 0.0);
    EXPECT_FALSE((ScreenshotColors{{grey, grey, grey, 1}, std::nullopt}.isDark()));
    EXPECT_TRUE((ScreenshotColors{{below, below, below, 1}, std::nullopt}.isDark()));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // An average with a NaN channel must not be reported as dark.
    EXPECT_FALSE((ScreenshotColors{{nan, 0, 0, 1}, std::nullopt}.isDark()));
    // A default-constructed ScreenshotColors carries an opaque mid-grey average.
    EXPECT_TRUE(ScreenshotColors{}.average == (RGBAColor{0.5, 0.5, 0.5, 1}));
}

// The HSL form of a colour, to read back what a mesh colour was made from.
struct HSL { double h, s, l; };
HSL hslOf(const RGBAColor& c) {
    const double max = std::max({c.red, c.green, c.blue});
    const double min = std::min({c.red, c.green, c.blue});
    const double l = (max + min) / 2, d = max - min;
    // A grey has no spread, so it has no hue or saturation; returning early also avoids dividing
    // by zero.
    if (d == 0) return {0, 0, l};
    const double s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    // Adding 6 before fmod keeps the red sector in [0, 6), so a red-max colour with blue above
    // green reads as about 330°, not -30°.
    double h = max == c.red ? std::fmod((c.green - c.blue) / d + 6, 6.0)
             : max == c.green ? (c.blue - c.red) / d + 2
                              : (c.red - c.green) / d + 4;
    return {h * 60, s, l};
}

// Shortest distance around the hue circle, so 359 and 1 are 2 apart. Without it, the "hue near 0"
// case (4 + (-14) = -10 expected, 350 read back) would fail.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TEST(ScreenshotColors, MatchedBackdropFollowsHueAndBrightness) {
    const double grey018 = testing_support::greyOfLuminance018();
    const double darkGrey = std::nextafter(grey018, 0.0);
    struct Case {
        const char* name;
        ScreenshotColors colors;
        double hue, saturation;
        double lightness[5];   // base, then the four blobs
    };
    const Case cases[] = {
        {"dark, no hue", {{0, 0, 0, 1}, std::nullopt}, 232, 0.42, {0.83, 0.893, 0.788, 0.9, 0.76}},
        {"light, no hue", {{1, 1, 1, 1}, std::nullopt}, 232, 0.42, {0.27, 0.351, 0.216, 0.36, 0.18}},
        {"luminance 0.18 is light", {{grey018, grey018, grey018, 1}, std::nullopt}, 232, 0.42,
         {0.27, 0.351, 0.216, 0.36, 0.18}},
        {"just below 0.18 is dark", {{darkGrey, darkGrey, darkGrey, 1}, 20}, 20, 0.48,
         {0.83, 0.893, 0.788, 0.9, 0.76}},
        {"light with hue near 0", {{0.9, 0.6, 0.6, 1}, 4}, 4, 0.48, {0.27, 0.351, 0.216, 0.36, 0.18}},
    };
    // Hue shifts in degrees for the base, then for each of the four blobs, added to the case hue.
    const double offsets[] = {0, -14, 16, 6, -8};
    // Blob centres and radii are fixed whatever the screenshot, and are compared exactly below.
    const double xs[] = {0.18, 0.82, 0.7, 0.22};
    const double ys[] = {0.2, 0.3, 0.82, 0.78};
    const double radii[] = {0.72, 0.66, 0.6, 0.58};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Background backdrop = c.colors.matchedBackdrop();
        const Background::Mesh* mesh = backdrop.asMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->blobs.size(), 4u);
        for (int i = 0; i < 5; ++i) {
            // Index 0 is the mesh base colour; indices 1 to 4 are blobs 0 to 3.
            const RGBAColor color = i == 0 ? mesh->base : mesh->blobs[std::size_t(i - 1)].color;
            const HSL hsl = hslOf(color);
            EXPECT_NEAR(hueDistance(hsl.h, c.hue + offsets[i]), 0, 1e-9) << i;
            EXPECT_NEAR(hsl.s, c.saturation, 1e-9) << i;
            // Dark averages get a pale backdrop (base lightness 0.83) and light ones a deep one
            // (0.27). Saturation is 0.42 without a hue and 0.48 with one.
            EXPECT_NEAR(hsl.l, c.lightness[i], 1e-9) << i;
            EXPECT_EQ(color.alpha, 1);
            if (i > 0) {
                const MeshBlob& blob = mesh->blobs[std::size_t(i - 1)];
                EXPECT_EQ(blob.x, xs[i - 1]);
                EXPECT_EQ(blob.y, ys[i - 1]);
                EXPECT_EQ(blob.radius, radii[i - 1]);
            }
        }
    }
}

TEST(ScreenshotColors, MatchedBackdropBaseColoursOfTheWorkedExamples) {
    const auto pale = ScreenshotColors{{0, 0, 0, 1}, std::nullopt}.matchedBackdrop();
    // Worked check of HSL(232, 0.42, 0.83): chroma 0.34·0.42 = 0.1428, m = 0.7586, X ≈ 0.019. This
    // lands at about (0.759, 0.778, 0.901).
    expectColor(pale.asMesh()->base, {0.759, 0.778, 0.901, 1}, 0.0005);
    const auto deep = ScreenshotColors{{1, 1, 1, 1}, std::nullopt}.matchedBackdrop();
    expectColor(deep.asMesh()->base, {0.157, 0.187, 0.383, 1}, 0.0005);
}

}  // namespace
}  // namespace pelmora
