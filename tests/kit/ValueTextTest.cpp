/*
 * Checks the text and arithmetic behind the value field: how a fraction reads as a percentage,
 * when it dims as zero, what text a draft starts from, how typed text parses and clamps into a
 * range, and how far a scrub moves. Each is a free function taking plain values, so every test is
 * a table of inputs and outputs.
 */
#include "kit/ValueText.h"

#include <cmath>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

struct ReadOutCase {
    double value;
    const char* readOut;
    bool dimmed;
    const char* draft;
};

TEST(ValueText, ReadOutDimmingAndDraftFollowTheRoundingRules) {
    // 0.0004 is 0.04 %, which reads as 0% and dims. 0.0005 rounds up to 0.1% and does not dim.
    const ReadOutCase cases[] = {
        {0, "0%", true, "0"},          {0.0004, "0%", true, "0.0"},     {0.0005, "0.1%", false, "0.1"},
        {0.05, "5%", false, "5.0"},    {0.055, "5.5%", false, "5.5"},   {0.0999, "10%", false, "10.0"},
        {0.35, "35%", false, "35"},    {1, "100%", false, "100"},
    };
    for (const ReadOutCase& c : cases) {
        EXPECT_EQ(percentText(c.value), QString::fromUtf8(c.readOut)) << c.value;
        EXPECT_EQ(readsAsZero(c.value), c.dimmed) << c.value;
        EXPECT_EQ(draftText(c.value), QString::fromUtf8(c.draft)) << c.value;
    }
}

struct ParseCase {
    const char* typed;
    std::optional<double> result;
};

TEST(ValueText, TypedPercentagesReadInTheCLocaleAndClampToTheRange) {
    // Spaces and tabs around the number are accepted but newlines are not. An exponent reads, so
    // 1e1 is 10 % and gives 0.1. Overflow, inf and nan are rejected, and readable numbers outside
    // the range clamp.
    const ParseCase cases[] = {
        {"12.5 %", 0.125},  {" 40% ", 0.4},   {"250", 1.0},      {"-3", 0.0},          {"1e1", 0.1},
        {"\t7\t", 0.07},    {"+20", 0.2},     {"5,5", {}},       {"12 5", {}},         {"abc", {}},
        {"", {}},           {"%%", {}},       {" % ", {}},       {"inf", {}},          {"nan", {}},
        {"12abc", {}},      {"\n5", {}},      {"5\n", {}},       {"1e999", {}},
    };
    for (const ParseCase& c : cases) {
        const auto parsed = parsePercent(QString::fromUtf8(c.typed), {0, 1});
        // ASSERT ends the test here, so the dereference below never meets an empty result.
        ASSERT_EQ(parsed.has_value(), c.result.has_value()) << c.typed;
        if (parsed) {
            EXPECT_DOUBLE_EQ(*parsed, *c.result) << c.typed;
        }
    }
}

TEST(ValueText, AWholeRangeTakes220PixelsOrFourTimesThatWhenFine) {
    const ValueRange small{0, 0.12};
    EXPECT_DOUBLE_EQ(scrubValue(0, 220, small, false), 0.12);
    EXPECT_DOUBLE_EQ(scrubValue(0, 220, small, true), 0.03);
    EXPECT_DOUBLE_EQ(scrubValue(0.06, -110, small, false), 0);
    // Computed afresh from the start: past the bound and back still reads the bound.
    EXPECT_DOUBLE_EQ(scrubValue(0.5, 330, {0, 1}, false), 1.0);
    EXPECT_DOUBLE_EQ(scrubValue(0.5, 110, {0, 1}, false), 1.0);
    EXPECT_LT(scrubValue(0.5, 100, {0, 1}, false), 1.0);
    EXPECT_NEAR(scrubValue(0, 200, {0, 1}, false), 0.909, 0.001);
    EXPECT_NEAR(scrubValue(0, 200, {0, 1}, true), 0.227, 0.001);
}

}  // namespace
}  // namespace pelmora
