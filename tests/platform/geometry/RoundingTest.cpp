/*
 * Checks the rounding helpers against worked cases: roundHalfAway and roundedInt send halves away
 * from zero, pixelCount truncates but never goes below one, and truncatedInt, roundedInt and
 * pixelCount give std::nullopt for NaN, infinities and values no std::int64_t holds. clampedFinite
 * sends NaN to its low bound.
 */
#include "platform/geometry/Rounding.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Rounding, HalvesRoundAwayFromZero) {
    struct Case { double in, out; };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it rounds to exactly 1.0,
    // so rounding done as floor(x + 0.5) would fail this case.
    for (auto c : {Case{0.5, 1}, Case{-0.5, -1}, Case{1.5, 2}, Case{2.5, 3}, Case{-2.5, -3},
                   Case{0.49999999999999994, 0}, Case{1.4999, 1}, Case{-1.4999, -1}}) {
        EXPECT_EQ(roundHalfAway(c.in), c.out) << c.in;
        EXPECT_EQ(roundedInt(c.in), std::int64_t(c.out)) << c.in;
    }
}

TEST(Rounding, PixelCountTruncatesAndIsNeverBelowOne) {
    struct Case { double in; std::int64_t out; };
    for (auto c : {Case{1919.99, 1919}, Case{2.0, 2}, Case{1.0, 1}, Case{0.99, 1}, Case{0.0, 1},
                   Case{-0.0, 1}, Case{-7.5, 1}, Case{20001.7, 20001}}) {
        EXPECT_EQ(pixelCount(c.in), c.out) << c.in;
    }
}

TEST(Rounding, ConversionsRefuseWhatNoIntegerHolds) {
    // 2^63 is one past the largest std::int64_t, and -9223372036854777856 is the next double below
    // -2^63, so each sits just outside the range; 1e300 checks a value far outside it.
    for (double x : {nan, inf, -inf, 9223372036854775808.0, -9223372036854777856.0, 1e300}) {
        EXPECT_EQ(truncatedInt(x), std::nullopt) << x;
        EXPECT_EQ(roundedInt(x), std::nullopt) << x;
        EXPECT_EQ(pixelCount(x), std::nullopt) << x;
    }
    // The extremes that do fit convert exactly.
    EXPECT_EQ(truncatedInt(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    // The largest double below 2^63: doubles are 1024 apart here, so this is the nearest one that
    // still fits.
    EXPECT_EQ(truncatedInt(9223372036854774784.0), 9223372036854774784LL);
    EXPECT_EQ(truncatedInt(-3.9), -3);
}

TEST(Rounding, ClampedFiniteSendsNaNToTheLowEnd) {
    EXPECT_EQ(clampedFinite(nan, 0, 1), 0);
    EXPECT_EQ(clampedFinite(inf, 0, 1), 1);
    EXPECT_EQ(clampedFinite(-inf, 0, 1), 0);
    EXPECT_EQ(clampedFinite(0.25, 0, 1), 0.25);
}

}  // namespace
}  // namespace pelmora::platform
