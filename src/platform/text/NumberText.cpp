/*
 * Turns doubles into text: non-finite values become fixed words, and finite ones go through
 * std::to_chars in fixed or scientific form picked by magnitude, always gaining a fraction part.
 * Whole numbers come from truncatedInt.
 */
#include "platform/text/NumberText.h"

#include <charconv>
#include <cmath>

#include "platform/geometry/Rounding.h"

namespace pelmora::platform {

namespace {

std::string special(double x) {
    if (std::isnan(x)) return "nan";
    return x < 0 ? "-inf" : "inf";
}

std::string chars(double x, std::chars_format format) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string shortestDecimal(double x) {
    if (!std::isfinite(x)) return special(x);
    const double magnitude = std::fabs(x);
    // Zero of either sign stays positional, so -0.0 prints as "-0.0".
    const bool positional = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    if (positional) {
        std::string text = chars(x, std::chars_format::fixed);
        if (text.find('.') == std::string::npos) text += ".0";
        return text;
    }
    std::string text = chars(x, std::chars_format::scientific);
    const auto exponent = text.find('e');
    // The fraction goes before the exponent, so "1e+16" becomes "1.0e+16".
    if (text.find('.') == std::string::npos) text.insert(exponent, ".0");
    return text;
}

std::string wholeNumber(double x) {
    if (auto n = truncatedInt(x)) return std::to_string(*n);
    return special(x);
}

}  // namespace pelmora::platform
