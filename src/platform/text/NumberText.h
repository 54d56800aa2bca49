#pragma once

#include <string>

namespace pelmora::platform {

// The shortest decimal that reads back to the same double, always with a fraction part:
// "0.0", "1.5", "-2.0"; positional when 1e-4 <= |x| < 1e16, exponent form otherwise
// ("1.0e+16", "2.5e-05"); "nan", "inf" and "-inf" for the special values.
std::string shortestDecimal(double x);

// x truncated toward zero as a whole number without grouping ("20001"); "nan", "inf" or
// "-inf" when it is not finite or does not fit a 64-bit integer.
std::string wholeNumber(double x);

}  // namespace pelmora::platform
