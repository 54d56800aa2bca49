#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

// Conversions from double that every render step uses. A cast from a double that is NaN,
// infinite or out of range is undefined behaviour in C++, so each conversion here checks
// first and gives an empty result the caller can refuse.
namespace pelmora::platform {

// Nearest whole number, halves away from zero: roundHalfAway(0.5) == 1, (-0.5) == -1.
inline double roundHalfAway(double x) { return std::round(x); }

// True when trunc(x) is representable as an int64_t.
inline bool fitsInt64(double x) {
    // 2^63 is exactly representable; every double below it truncates into range.
    return std::isfinite(x) && x >= -9223372036854775808.0 && x < 9223372036854775808.0;
}

// x truncated toward zero, or nothing when it is not finite or does not fit.
inline std::optional<std::int64_t> truncatedInt(double x) {
    if (!fitsInt64(x)) return std::nullopt;
    return static_cast<std::int64_t>(x);
}

// round(x) as an integer, or nothing when it is not finite or does not fit.
inline std::optional<std::int64_t> roundedInt(double x) {
    return truncatedInt(roundHalfAway(x));
}

// A pixel count made from a double: truncated toward zero and never below 1.
inline std::optional<std::int64_t> pixelCount(double x) {
    auto n = truncatedInt(x);
    if (!n) return std::nullopt;
    return *n < 1 ? 1 : *n;
}

// Clamps x into [lo, hi]; NaN gives lo, so a bad number never escapes the range.
inline double clampedFinite(double x, double lo, double hi) {
    if (std::isnan(x)) return lo;
    return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace pelmora::platform
