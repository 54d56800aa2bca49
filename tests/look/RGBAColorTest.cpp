/*
 * Checks RGBAColor's equality, WCAG relative luminance, rounding to bytes, conversion to and from
 * OKLCH, gamut checks and chroma fitting, and hue rotation. Colours are compared with a tolerance,
 * exactly, or bit for bit through sameBits. deltaLandingOn finds a delta that puts a rotated hue
 * exactly on a band edge. The rotation tests build their expected values from oklch() and
 * fittingGamut(), so they check hueRotated against those functions. The cases show hues from 70 up
 * to 105 being moved to 55, and from 105 up to 140 being moved to 150.
 */
#include "look/RGBAColor.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

void expectNear(const RGBAColor& actual, const RGBAColor& expected, double tolerance) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// Comparing bytes tells NaN colours and -0.0 apart, which == cannot.
bool sameBits(const RGBAColor& a, const RGBAColor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RGBAColor, EqualityIsComponentwiseFloatingPoint) {
    // Under floating-point ==, -0.0 equals 0, and a colour holding NaN is unequal even to itself.
    EXPECT_EQ((RGBAColor{0, 0.5, 1, 1}), (RGBAColor{-0.0, 0.5, 1, 1}));
    EXPECT_NE((RGBAColor{0, 0.5, 1, 1}), (RGBAColor{0, 0.5, 1, 0.999}));
    RGBAColor withNaN{nan, 0, 0, 1};
    EXPECT_NE(withNaN, withNaN);
}

TEST(RGBAColor, RelativeLuminanceUsesTheWCAGCurve) {
    struct Case { RGBAColor color; double luminance; double tolerance; };
    // Mid grey gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.21404. Each pure channel gives its own
    // weight, and alpha is ignored.
    const Case cases[] = {
        {{1, 1, 1, 1}, 1, 1e-12},
        {{0, 0, 0, 1}, 0, 0},
        {{0.5, 0.5, 0.5, 1}, 0.21404, 0.00001},
        {{1, 0, 0, 0}, 0.2126, 1e-12},                 // alpha plays no part
        {{0, 1, 0, 1}, 0.7152, 1e-12},
        {{0, 0, 1, 1}, 0.0722, 1e-12},
        // The WCAG threshold 0.03928 takes the linear branch; the sRGB one (0.04045) would not.
        {{0.03928, 0.03928, 0.03928, 1}, 0.03928 / 12.92, 1e-15},
        {{0.04, 0.04, 0.04, 1}, std::pow(0.095 / 1.055, 2.4), 1e-15},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.color.relativeLuminance(), c.luminance, c.tolerance)
            << c.color.red << " " << c.color.green << " " << c.color.blue;
    }
}

TEST(RGBAColor, ByteValueRoundsHalvesUpAndRefusesBadNumbers) {
    struct Case { double component; int byte; };
    // 0.5 × 255 = 127.5 rounds up to 128, and 0.499 × 255 = 127.245 gives 127. Values out of range
    // clamp to 0 or 255, but NaN and both infinities give 0 while 1e300 gives 255.
    const Case cases[] = {{0.5, 128}, {0.499, 127}, {1.2, 255}, {1, 255}, {0, 0}, {-0.0, 0},
                          {-0.1, 0}, {nan, 0}, {inf, 0}, {-inf, 0}, {1e300, 255},
                          {10.5 / 255, 11}, {124 / 255.0, 124}};
    for (const auto& c : cases) EXPECT_EQ(RGBAColor::byteValue(c.component), c.byte) << c.component;
}

TEST(RGBAColor, OKLCHOfKnownColours) {
    struct Case { RGBAColor color; OKLCH expected; double tolerance; };
    // The tolerance for green is looser by a factor of 100 than for red and blue.
    const Case cases[] = {
        {{1, 0, 0, 1}, {0.627955, 0.257683, 29.2339}, 0.00005},
        {{0, 0, 1, 1}, {0.452014, 0.313214, 264.052}, 0.00005},
        {{0, 1, 0, 1}, {0.866440, 0.294827, 142.50}, 0.005},
    };
    for (const auto& c : cases) {
        OKLCH actual = c.color.oklch();
        EXPECT_NEAR(actual.lightness, c.expected.lightness, c.tolerance);
        EXPECT_NEAR(actual.chroma, c.expected.chroma, c.tolerance);
        EXPECT_NEAR(actual.hue, c.expected.hue, c.tolerance);
    }
    // Black gives exact zeros, while white comes only within 1e-6 of lightness 1 with near-zero
    // chroma.
    EXPECT_EQ((RGBAColor{0, 0, 0, 1}.oklch()), (OKLCH{0, 0, 0}));
    OKLCH white = RGBAColor{1, 1, 1, 1}.oklch();
    EXPECT_NEAR(white.lightness, 1, 1e-6);
    EXPECT_LT(white.chroma, 0.000001);
}

TEST(RGBAColor, OKLCHHueLiesInOneTurnAndNaNGivesZero) {
    // A 9×9×9 grid of colours checks that hue stays within [0, 360). A NaN channel yields hue 0
    // rather than NaN.
    for (double r = 0; r <= 1; r += 0.125) {
        for (double g = 0; g <= 1; g += 0.125) {
            for (double b = 0; b <= 1; b += 0.125) {
                double hue = RGBAColor{r, g, b, 1}.oklch().hue;
                EXPECT_GE(hue, 0);
                EXPECT_LT(hue, 360);
            }
        }
    }
    EXPECT_EQ((RGBAColor{nan, 0, 0, 1}.oklch().hue), 0);
}

// The published ten-decimal matrices are not exact inverses of each other: a channel near 0
// comes back up to about 1.7e-6 off, which the gamut test's tolerance absorbs.
TEST(RGBAColor, RGBFromOKLCHInvertsOKLCH) {
    for (double r = 0; r <= 1; r += 0.1) {
        for (double g = 0; g <= 1; g += 0.1) {
            for (double b = 0; b <= 1; b += 0.1) {
                // The alpha of 0.3 is dropped because rgbFromOKLCH always returns alpha 1, so the
                // expected colour has alpha 1.
                OKLCH o = RGBAColor{r, g, b, 0.3}.oklch();
                RGBAColor back = RGBAColor::rgbFromOKLCH(o.lightness, o.chroma, o.hue);
                expectNear(back, {r, g, b, 1}, 0.000002);
            }
        }
    }
}

TEST(RGBAColor, RGBFromOKLCHKeepsTheSignOutsideTheGamut) {
    // Pure red's lightness at a green hue lies far outside sRGB: red goes negative and is
    // encoded as the negative of the encoded magnitude, not clamped.
    RGBAColor c = RGBAColor::rgbFromOKLCH(0.627955, 0.3, 142.5);
    EXPECT_LT(c.red, -0.01);
    EXPECT_EQ(c.alpha, 1);
    // Past white the encoded value goes above 1 instead of being cut.
    EXPECT_GT(RGBAColor::rgbFromOKLCH(1.2, 0, 0).red, 1.2);
}

TEST(RGBAColor, InGamutAllowsATinyToleranceOnly) {
    struct Case { double green; std::optional<double> accepted; };
    // Green at -5e-7 is accepted and clamped to 0, while -2e-6 is refused, so the tolerance lies
    // between the two.
    const Case cases[] = {{-0.0000005, 0.0}, {-0.000002, std::nullopt}, {0.25, 0.25}};
    for (const auto& c : cases) {
        OKLCH o = RGBAColor{0.8, c.green, 0.3, 1}.oklch();
        auto result = RGBAColor::inGamut(o.lightness, o.chroma, o.hue);
        ASSERT_EQ(result.has_value(), c.accepted.has_value()) << c.green;
        if (!result) continue;
        EXPECT_NEAR(result->green, *c.accepted, 1e-7);
        EXPECT_GE(result->green, 0);
        EXPECT_EQ(result->alpha, 1);
    }
    // Just above white is clamped back to 1.
    auto white = RGBAColor::inGamut(1.0000001, 0, 0);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->red, 1);
    // NaN in lightness or hue gives no colour.
    EXPECT_FALSE(RGBAColor::inGamut(nan, 0.1, 30));
    EXPECT_FALSE(RGBAColor::inGamut(0.6, 0.1, nan));
}

TEST(RGBAColor, FittingGamutShrinksOnlyChroma) {
    // Red's lightness and chroma at hue 55 fall outside sRGB. Fitting lowers chroma from 0.257683
    // to about 0.1555 and keeps lightness and hue, ending on the gamut edge with blue at 0.
    ASSERT_FALSE(RGBAColor::inGamut(0.627955, 0.257683, 55));
    RGBAColor fitted = RGBAColor::fittingGamut(0.627955, 0.257683, 55);
    expectNear(fitted, {0.8056, 0.4144, 0.0, 1}, 0.0001);
    OKLCH o = fitted.oklch();
    EXPECT_NEAR(o.lightness, 0.627955, 1e-5);
    EXPECT_NEAR(o.hue, 55, 1e-3);
    EXPECT_NEAR(o.chroma, 0.1555, 0.0001);

    // A colour already inside is returned as inGamut gives it.
    OKLCH inside = RGBAColor{0.2, 0.6, 0.4, 1}.oklch();
    EXPECT_EQ(RGBAColor::fittingGamut(inside.lightness, inside.chroma, inside.hue),
              *RGBAColor::inGamut(inside.lightness, inside.chroma, inside.hue));

    // Lightness outside 0..1 still ends as white or black.
    EXPECT_EQ(RGBAColor::fittingGamut(1.5, 0.2, 200), (RGBAColor{1, 1, 1, 1}));
    EXPECT_EQ(RGBAColor::fittingGamut(-0.5, 0.2, 200), (RGBAColor{0, 0, 0, 1}));
}

// A delta that lands the hue of `color` on exactly `target` after the addition.
double deltaLandingOn(const RGBAColor& color, double target) {
    // target − hue + hue may not round back to target, so the delta is nudged one ulp at a time
    // until the sum equals target exactly.
    double hue = color.oklch().hue;
    double delta = target - hue;
    while (hue + delta < target) delta = std::nextafter(delta, inf);
    while (hue + delta > target) delta = std::nextafter(delta, -inf);
    return delta;
}

TEST(RGBAColor, HueRotationMovesOliveHuesOutOfTheBand) {
    const RGBAColor red{1, 0, 0, 0.5};
    struct Case { double turnedHue; double usedHue; };
    // 69.9 and 140 lie just outside the bands and are kept, while 70, 104.99, 105 and 139.99 are
    // moved. The expected colour keeps red's lightness and chroma and its alpha of 0.5.
    const Case cases[] = {{69.9, 69.9}, {70, 55}, {89.2, 55}, {104.99, 55}, {105, 150},
                          {139.99, 150}, {140, 140}, {200, 200}, {0, 0}};
    OKLCH own = red.oklch();
    for (const auto& c : cases) {
        RGBAColor turned = red.hueRotated(deltaLandingOn(red, c.turnedHue));
        RGBAColor expected = RGBAColor::fittingGamut(own.lightness, own.chroma, c.usedHue);
        expected.alpha = 0.5;
        EXPECT_EQ(turned, expected) << c.turnedHue;
    }
}

TEST(RGBAColor, HueRotationOfTheWorkedExample) {
    // Red's hue of about 29.23 plus 60 gives about 89.23, inside the 70–105 band, so hue 55 is
    // used. That is the same colour as the fitted one above.
    RGBAColor turned = RGBAColor{1, 0, 0, 0.5}.hueRotated(60);
    expectNear(turned, {0.8056, 0.4144, 0.0, 0.5}, 0.0001);
}

TEST(RGBAColor, HueRotationWrapsAroundAndKeepsLightness) {
    // 350 + 20 = 370 wraps to 10, and 350 − 400 = −50 wraps to 310.
    RGBAColor c = *RGBAColor::inGamut(0.6, 0.1, 350);
    RGBAColor turned = c.hueRotated(20);
    OKLCH o = turned.oklch();
    EXPECT_NEAR(o.hue, 10, 1e-4);
    EXPECT_NEAR(o.lightness, 0.6, 1e-7);
    EXPECT_NEAR(o.chroma, 0.1, 1e-7);
    // Turning backward past 0 wraps the other way.
    EXPECT_NEAR(c.hueRotated(-400).oklch().hue, 310, 1e-4);
}

TEST(RGBAColor, HueRotationByZeroStillLeavesTheOliveBand) {
    struct Case { double ownHue; double usedHue; };
    // A delta of 0 still moves 100 to 55 and 120 to 150, while 40 is outside both bands and stays.
    for (auto c : {Case{100, 55}, Case{120, 150}, Case{40, 40}}) {
        RGBAColor color = *RGBAColor::inGamut(0.75, 0.1, c.ownHue);
        color.alpha = 0.8;
        OKLCH own = color.oklch();
        // Outside the band the colour's own (re-derived) hue is used as it stands.
        double used = c.usedHue == c.ownHue ? own.hue : c.usedHue;
        RGBAColor expected = RGBAColor::fittingGamut(own.lightness, own.chroma, used);
        expected.alpha = 0.8;
        EXPECT_EQ(color.hueRotated(0), expected) << c.ownHue;
        EXPECT_NEAR(color.hueRotated(0).oklch().hue, c.usedHue, 1e-4) << c.ownHue;
    }
}

TEST(RGBAColor, HueRotationLeavesGreysAndBadDeltasBitForBit) {
    // Chroma 0.019 is below the grey threshold and 0.0201 is not, so the threshold lies between
    // them. Greys, black, white, non-finite deltas and a NaN channel all return the input
    // unchanged.
    const RGBAColor nearlyGrey = RGBAColor::rgbFromOKLCH(0.6, 0.019, 200);
    const RGBAColor coloured{0.9, 0.2, 0.1, 0.7};
    struct Case { RGBAColor color; double delta; };
    const Case cases[] = {
        {{0.5, 0.5, 0.5, 0.3}, 90}, {{0, 0, 0, 1}, 90}, {{1, 1, 1, 1}, 45},
        {nearlyGrey, 120}, {coloured, nan}, {coloured, inf}, {coloured, -inf},
        {{nan, 0.2, 0.1, 1}, 30},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameBits(c.color.hueRotated(c.delta), c.color))
            << c.color.red << " " << c.color.green << " " << c.color.blue << " by " << c.delta;
    }
    // Just at the threshold the colour does turn.
    const RGBAColor atThreshold = RGBAColor::rgbFromOKLCH(0.6, 0.0201, 200);
    // 200 + 30 gives 230.
    EXPECT_NEAR(atThreshold.hueRotated(30).oklch().hue, 230, 1e-3);
}

}  // namespace
}  // namespace pelmora
