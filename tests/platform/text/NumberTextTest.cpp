/*
 * Pins down two number-to-text functions by table and round trip. shortestDecimal writes the
 * fewest digits that strtod reads back to the same double, and always shows a fraction part or an
 * exponent. wholeNumber truncates toward zero and writes "inf", "-inf" or "nan" for values as
 * large as 1e19 or that are not finite.
 */
#include "platform/text/NumberText.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(NumberText, ShortestDecimalAlwaysHasAFractionPart) {
    struct Case { double in; const char* out; };
    // The switch to exponent form sits between 1e-4 and 9.5e-5 below and between 1e15 and 1e16
    // above. The exponent keeps a sign and at least two digits. A whole mantissa still gets ".0",
    // so 1e-5 gives "1.0e-05". 0.1 + 0.2 needs all 17 digits to read back.
    const Case cases[] = {
        {0.0, "0.0"},       {-0.0, "-0.0"},           {1.5, "1.5"},
        {-2.0, "-2.0"},     {50.0, "50.0"},           {0.1, "0.1"},
        {0.3, "0.3"},       {0.1 + 0.2, "0.30000000000000004"},
        {1e-4, "0.0001"},   {9.5e-5, "9.5e-05"},      {1e-5, "1.0e-05"},
        {1e15, "1000000000000000.0"},                  {1e16, "1.0e+16"},
        {-2.5e20, "-2.5e+20"}, {5e-324, "5.0e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {nan, "nan"},       {inf, "inf"},             {-inf, "-inf"},
    };
    for (auto c : cases) EXPECT_EQ(shortestDecimal(c.in), c.out);
}

TEST(NumberText, ShortestDecimalReadsBackToTheSameDouble) {
    // 9.999999999999999e15 lies just under 1e16, so it takes the plain form and must still read
    // back exactly.
    for (double x : {0.1, 2.0 / 3.0, 1e-4, 123456.789, 9.999999999999999e15, 3e-7, 1e22}) {
        EXPECT_EQ(std::strtod(shortestDecimal(x).c_str(), nullptr), x) << shortestDecimal(x);
    }
}

TEST(NumberText, WholeNumberTruncatesAndNamesWhatNoIntegerHolds) {
    struct Case { double in; const char* out; };
    // -3.7 gives "-3" and 9000.9 gives "9000", so the fraction is cut toward zero, not floored.
    // 1e18 is still written out in full.
    const Case cases[] = {{20001.0, "20001"}, {9000.9, "9000"}, {-3.7, "-3"},
                          {0.0, "0"},        {1e18, "1000000000000000000"},
                          {1e19, "inf"},     {-1e19, "-inf"}, {nan, "nan"},
                          {inf, "inf"},      {-inf, "-inf"}};
    for (auto c : cases) EXPECT_EQ(wholeNumber(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pelmora::platform
