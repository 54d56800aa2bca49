/*
 * Pins down the tilt model's numbers: the render limits and flat default of TiltSettings, the text
 * form of AngleMode, the rubber-band soft limits on a dragged angle, manual detents, and the six
 * built-in presets with their blurbs and equality. The soft-limit tests fit together. rawLimited
 * bounds how far a raw drag may go. stretchClamp is that bound for one axis. softLimited turns a
 * raw angle into the one shown and reports whether a detent caught it.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "look/AngleMode.h"
#include "look/AnglePreset.h"
#include "look/TiltSettings.h"

namespace pelmora {
namespace {

// Used to check that non-finite input is bounded rather than passed on.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Angles are compared within a tolerance, but distance is compared exactly, because these
// functions leave it as given in every case below.
void expectNear(const TiltSettings& actual, const TiltSettings& expected, double tolerance) {
    EXPECT_NEAR(actual.pan, expected.pan, tolerance);
    EXPECT_NEAR(actual.tilt, expected.tilt, tolerance);
    EXPECT_NEAR(actual.roll, expected.roll, tolerance);
    EXPECT_EQ(actual.distance, expected.distance);
}

// Non-finite angles go to the lower bound whatever their sign, so an infinite tilt gives −35. A
// non-finite distance gives flat's 2.2. Finite values clamp to ±45 pan, ±35 tilt, ±20 roll and a
// distance of 1–4.
TEST(TiltSettings, ClampedAppliesTheRenderLimits) {
    struct Case { TiltSettings in, out; };
    const Case cases[] = {
        {{nan, inf, -inf, nan}, {-45, -35, -20, 2.2}},
        {{inf, nan, inf, inf}, {-45, -35, -20, 2.2}},
        {{50, -40, 25, 0.5}, {45, -35, 20, 1}},
        {{-50, 40, -25, -inf}, {-45, 35, -20, 2.2}},
        {{10, 5, 1, 9}, {10, 5, 1, 4}},
        {{-18, 8, 0, 2.2}, {-18, 8, 0, 2.2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in.clamped(), c.out) << c.in.pan << " " << c.in.tilt << " " << c.in.roll;
        // Clamping a clamped value changes nothing.
        EXPECT_EQ(c.out.clamped(), c.out);
    }
}

TEST(TiltSettings, DefaultIsFlat) {
    EXPECT_EQ(TiltSettings::flat(), (TiltSettings{0, 0, 0, 2.2}));
    EXPECT_EQ(TiltSettings{}, TiltSettings::flat());
}

// Flatness looks only at the three angles and ignores distance.
TEST(TiltSettings, FlatMeansNoAngleWhateverTheDistance) {
    EXPECT_TRUE(TiltSettings::flat().isFlat());
    EXPECT_TRUE((TiltSettings{0, 0, 0, 3.5}).isFlat());
    EXPECT_FALSE((TiltSettings{0.5, 0, 0, 2.2}).isFlat());
    EXPECT_FALSE((TiltSettings{0, -1, 0, 2.2}).isFlat());
    EXPECT_FALSE((TiltSettings{0, 0, 0.1, 2.2}).isFlat());
}

TEST(AngleMode, RawValuesAndParsing) {
    EXPECT_EQ(rawValue(AngleMode::automatic), "auto");
    EXPECT_EQ(rawValue(AngleMode::manual), "manual");
    EXPECT_EQ(angleModeFromRaw("auto"), AngleMode::automatic);
    EXPECT_EQ(angleModeFromRaw("manual"), AngleMode::manual);
    // Parsing is exact and case-sensitive, with no trimming.
    for (std::string bad : {"automatic", "Auto", "MANUAL", "", "auto "}) {
        EXPECT_EQ(angleModeFromRaw(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(allAngleModes[0], AngleMode::automatic);
    EXPECT_EQ(allAngleModes[1], AngleMode::manual);
}

// The expected values fit shown = soft + stretch·tanh(excess/stretch). Manual pan has soft 36 and
// stretch 8, so raw 48.8 is 12.8 over; 12.8/8 = 1.6, and the shown pan is 36 + 8·tanh(1.6) ≈
// 43.373. Tilt (28, stretch 6) and roll (14, stretch 5) reach the same 1.6 at their raw limits.
TEST(AngleMode, SoftLimitedRubberBandsBeyondTheSoftRange) {
    struct Case { AngleMode mode; TiltSettings raw; TiltSettings shown; };
    // In automatic mode the shown roll is −0.06 times the shown pan, so a pan of 26 gives −1.56.
    // Pan 40 fits soft 26 and stretch 18: 26 + 18·tanh(14/18) ≈ 37.726. Tilt passes between −6 and
    // 20, and it stretches by 8 below that band and 14 above it.
    const Case cases[] = {
        // Inside the soft range an angle is shown as it is (away from detents).
        {AngleMode::manual, {36, 10, 5, 2}, {36, 10, 5, 2}},
        // At the raw limit the shown pan is 36 + 8·tanh(1.6).
        {AngleMode::manual, {48.8, 0, 0, 2}, {36 + 8 * std::tanh(1.6), 0, 0, 2}},
        {AngleMode::manual, {-48.8, -37.6, -22, 2}, {-43.3734, -28 - 6 * std::tanh(1.6),
                                                     -14 - 5 * std::tanh(1.6), 2}},
        // Automatic: roll follows the shown pan; the raw roll is ignored.
        {AngleMode::automatic, {26, 0, 9, 1.5}, {26, 0, -1.56, 1.5}},
        {AngleMode::automatic, {40, 0, 0, 3}, {37.726, 0, -2.264, 3}},
        {AngleMode::automatic, {-40, 0, 0, 3}, {-37.726, 0, 2.264, 3}},
        {AngleMode::automatic, {0, -10, 0, 2.2}, {0, -9.697, 0, 2.2}},
        {AngleMode::automatic, {0, 25, 0, 2.2}, {0, 24.798, 0, 2.2}},
        {AngleMode::automatic, {0, -6, 0, 2.2}, {0, -6, 0, 2.2}},
        {AngleMode::automatic, {0, 20, 0, 2.2}, {0, 20, 0, 2.2}},
    };
    for (const auto& c : cases) {
        SoftLimitedTilt result = softLimited(c.mode, c.raw);
        expectNear(result.shown, c.shown, 0.001);
        // Every case sits away from detents, so none may snap.
        EXPECT_FALSE(result.snapped) << rawValue(c.mode) << " " << c.raw.pan << " " << c.raw.tilt;
    }
    EXPECT_NEAR(softLimited(AngleMode::manual, {48.8, 0, 0, 2}).shown.pan, 43.373, 0.001);
}

// The detents these cases use are 0, ±15, ±22.5 and ±30, and each axis snaps on its own. Snapped
// is true once an axis lands on a nonzero detent. Snapping only to 0 leaves it false.
TEST(AngleMode, ManualDetentsSnapEachAxis) {
    struct Case { TiltSettings raw; TiltSettings shown; bool snapped; };
    const Case cases[] = {
        {{16.5, -21.0, 0.4, 2.2}, {15, -22.5, 0, 2.2}, true},
        {{1.0, 2.0, -0.5, 2.2}, {0, 0, 0, 2.2}, false},
        {{5, 31.5, 7, 1.1}, {5, 30, 7, 1.1}, true},       // one axis is enough
        {{5, 10, 12.7, 2.2}, {5, 10, 12.7, 2.2}, false},
    };
    for (const auto& c : cases) {
        SoftLimitedTilt result = softLimited(AngleMode::manual, c.raw);
        EXPECT_EQ(result.shown, c.shown) << c.raw.pan << " " << c.raw.tilt << " " << c.raw.roll;
        EXPECT_EQ(result.snapped, c.snapped) << c.raw.pan << " " << c.raw.tilt << " " << c.raw.roll;
    }
    // Nothing snaps in automatic mode.
    SoftLimitedTilt automatic = softLimited(AngleMode::automatic, {15.5, 1, 0, 2.2});
    EXPECT_EQ(automatic.shown.pan, 15.5);
    EXPECT_EQ(automatic.shown.tilt, 1);
    EXPECT_FALSE(automatic.snapped);
}

TEST(AngleMode, NaNAnglesPassThroughWithoutSnapping) {
    SoftLimitedTilt manual = softLimited(AngleMode::manual, {nan, 16, nan, nan});
    EXPECT_TRUE(std::isnan(manual.shown.pan));
    EXPECT_EQ(manual.shown.tilt, 15);
    EXPECT_TRUE(std::isnan(manual.shown.roll));
    EXPECT_TRUE(std::isnan(manual.shown.distance));
    // Tilt 16 snapping to 15 sets the flag even though the other values are NaN. NaN distance
    // passes through untouched.
    EXPECT_TRUE(manual.snapped);
    SoftLimitedTilt automatic = softLimited(AngleMode::automatic, {nan, 0, 0, 2.2});
    // The roll follows the pan, so a NaN pan gives a NaN roll.
    EXPECT_TRUE(std::isnan(automatic.shown.roll));
}

TEST(AngleMode, SnappedWithinReachOfADetent) {
    struct Case { AngleMode mode; double in; SnappedAngle out; };
    // Reach is 2.2, which still snaps while 2.3 does not: 17.2 goes to 15, but 17.3 stays. A value
    // within reach of 0 comes back as 0 with snapped false.
    const Case cases[] = {
        {AngleMode::manual, 17.2, {true, 15}},
        {AngleMode::manual, 17.3, {false, 17.3}},
        {AngleMode::manual, -12.8, {true, -15}},
        {AngleMode::manual, 24.7, {true, 22.5}},
        {AngleMode::manual, -32.1, {true, -30}},
        {AngleMode::manual, 32.3, {false, 32.3}},
        {AngleMode::manual, 2.2, {false, 0}},
        {AngleMode::manual, -2.2, {false, 0}},
        {AngleMode::manual, 2.3, {false, 2.3}},
        {AngleMode::automatic, 15, {false, 15}},
        {AngleMode::automatic, 0.5, {false, 0.5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snapped(c.mode, c.in), c.out) << rawValue(c.mode) << " " << c.in;
    }
    SnappedAngle notANumber = snapped(AngleMode::manual, nan);
    EXPECT_FALSE(notANumber.snapped);
    EXPECT_TRUE(std::isnan(notANumber.angle));
}

TEST(AngleMode, RawLimitedKeepsTheDragInsideTheStretch) {
    struct Case { AngleMode mode; TiltSettings raw; TiltSettings limited; };
    // The manual ends 48.8, 37.6 and 22 are each soft + 1.6·stretch. The automatic pan end 54.8 =
    // 26 + 1.6·18. The automatic tilt ends are −6 − 1.6·8 = −18.8 and 20 + 1.6·14 = 42.4.
    // Automatic roll is always 0, even from NaN, and non-finite manual angles go to the low end.
    const Case cases[] = {
        {AngleMode::manual, {100, -100, 100, 3}, {48.8, -37.6, 22, 3}},
        {AngleMode::manual, {-100, 100, -100, 3}, {-48.8, 37.6, -22, 3}},
        {AngleMode::automatic, {100, -100, 100, 3}, {54.8, -18.8, 0, 3}},
        {AngleMode::automatic, {-100, 100, -7, 3}, {-54.8, 42.4, 0, 3}},
        {AngleMode::manual, {10, -5, 3, 2.2}, {10, -5, 3, 2.2}},
        {AngleMode::manual, {nan, inf, -inf, 2.2}, {-48.8, -37.6, -22, 2.2}},
        {AngleMode::automatic, {0, 0, nan, 2.2}, {0, 0, 0, 2.2}},
    };
    for (const auto& c : cases) {
        expectNear(rawLimited(c.mode, c.raw), c.limited, 1e-9);
    }
}

TEST(AngleMode, StretchClampOrdersItsEndsAndSendsNaNLow) {
    // With soft ends ±36 and outer ends ±44, the stretch is 8 and the ends are 36 + 1.6·8 = 48.8.
    // NaN and +inf both go to the low end.
    EXPECT_NEAR(stretchClamp(nan, -36, 36, -44, 44), -48.8, 1e-9);
    EXPECT_NEAR(stretchClamp(inf, -36, 36, -44, 44), -48.8, 1e-9);
    EXPECT_NEAR(stretchClamp(1e9, -36, 36, -44, 44), 48.8, 1e-9);
    EXPECT_EQ(stretchClamp(12, -36, 36, -44, 44), 12);
    // Swapped limits still give an ordered range: ends 26 and -26.
    EXPECT_NEAR(stretchClamp(100, 10, -10, 20, -20), 26, 1e-9);
    EXPECT_NEAR(stretchClamp(nan, 10, -10, 20, -20), -26, 1e-9);
    EXPECT_EQ(stretchClamp(5, 0, 0, 0, 0), 0);
}

TEST(AnglePreset, TheSixPresetsInOrder) {
    struct Row { const char* id; const char* name; TiltSettings tilt; };
    // Order matters, because callers reach presets by position in all().
    const Row rows[] = {
        {"flat", "Flat", {0, 0, 0, 2.2}},
        {"quarter", "Three-quarter", {19, 8, 0, 1.7}},
        {"lean-back", "Lean back", {0, -8, 0, 1.85}},
        {"close", "Close turn", {-11.5, -8, -0.5, 1.4}},
        {"gentle", "Gentle turn", {13, -9, 0, 2.45}},
        {"spun", "Soft left", {-8.5, 0, 1, 2.2}},
    };
    const auto& all = AnglePreset::all();
    // ASSERT stops the test before the loop could index past either table.
    ASSERT_EQ(all.size(), std::size(rows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, rows[i].id);
        EXPECT_EQ(all[i].name, rows[i].name);
        EXPECT_EQ(all[i].tilt, rows[i].tilt) << rows[i].id;
    }
}

TEST(AnglePreset, BlurbsByIdAndTheNameOtherwise) {
    const auto& all = AnglePreset::all();
    const char* blurbs[] = {
        "No angle. For docs, bug reports and changelogs.",
        "Turned and tipped toward you \xE2\x80\x94 the classic product angle.",
        "Facing you, top tipped away. A landing-page hero.",
        "A close camera, so a small turn has real depth.",
        "Turned and leaned back, softly. Reads at any size.",
        "A small turn to the left. Quiet, for a social post.",
    };
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].blurb(), blurbs[i]);
    // An id with no blurb falls back to the preset's name.
    EXPECT_EQ((AnglePreset{"mine", "My angle", {}}.blurb()), "My angle");
    // Blurbs are looked up by exact id, so "Flat" does not match "flat".
    EXPECT_EQ((AnglePreset{"Flat", "Flat one", {}}.blurb()), "Flat one");   // ids are case-sensitive
}

// Equality compares strings under canonical equivalence, so a precomposed é matches e with a
// combining accent. Any tilt difference still makes presets unequal.
TEST(AnglePreset, EqualityUsesCanonicalEquivalence) {
    AnglePreset composed{"caf\u00e9", "Caf\u00e9", {1, 2, 3, 2}};
    AnglePreset decomposed{"cafe\u0301", "Cafe\u0301", {1, 2, 3, 2}};
    EXPECT_EQ(composed, decomposed);
    decomposed.tilt.roll = 4;
    EXPECT_NE(composed, decomposed);
    // The first and last built-in presets differ.
    EXPECT_NE(AnglePreset::all()[0], AnglePreset::all()[5]);
}

}  // namespace
}  // namespace pelmora
