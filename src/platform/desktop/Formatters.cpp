/*
 * Formats byte counts, export timestamps and keyboard shortcuts as fixed text that does not depend
 * on the locale. A byte count goes through unsignedByteCountText, which picks a unit, rounds in
 * 128-bit arithmetic with roundedInUnit and writes the digits with decimalText. Dates are printed
 * from broken-down time fields with snprintf. Shortcuts are rewritten by shortcutDisplayText,
 * which finds modifier runs with modifierAt and uses startsKey and startsKeyWord to decide whether
 * a key follows the run.
 */
#include "platform/desktop/Formatters.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace pelmora::platform {
namespace {

// decimals is how many digits after the point the unit shows, before trailing zeros are dropped.
struct ByteUnit {
    const char* name;
    int decimals;
};

// Entry i is the unit of 1000^(i+1) bytes, so the table must stay in ascending order.
constexpr std::array<ByteUnit, 6> byteUnits{{
    {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2},
}};

// Byte counts times 100 overflow 64 bits.
__extension__ typedef unsigned __int128 Wide;

// Only small exponents are used here: at most 1000^6 and 10^2, which fit in 128 bits.
Wide power(Wide base, int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// bytes / 1000^(unit+1) in steps of 10^-decimals, halves to even.
Wide roundedInUnit(std::uint64_t bytes, std::size_t unit) {
    // For 1,250,000 bytes in MB (one decimal), the numerator is 12,500,000 and the divisor 10^6,
    // giving a quotient of 12 and a twice-remainder equal to the divisor. 12 is even, so it stays
    // 12 and reads "1.2 MB"; 1,350,000 bytes gives an odd 13, which rounds up to 14, "1.4 MB".
    const Wide scale = power(10, byteUnits[unit].decimals);
    const Wide divisor = power(1000, int(unit) + 1);
    const Wide numerator = Wide(bytes) * scale;
    Wide quotient = numerator / divisor;
    const Wide twiceRemainder = (numerator % divisor) * 2;
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1)) ++quotient;
    return quotient;
}

std::string decimalText(Wide steps, int decimals) {
    const Wide scale = power(10, decimals);
    // Steps of 1230 with two decimals give "12" and the fraction "30"; the trailing zero is
    // dropped, giving "12.3"; 1200 gives just "12".
    std::string text = std::to_string(std::uint64_t(steps / scale));
    std::string fraction;
    Wide rest = steps % scale;
    for (int i = 0; i < decimals; ++i) {
        fraction.insert(fraction.begin(), char('0' + int(rest % 10)));
        rest /= 10;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

std::string unsignedByteCountText(std::uint64_t bytes) {
    // Zero is written in kilobytes, not bytes.
    if (bytes == 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    std::size_t unit = 0;
    while (unit + 1 < byteUnits.size() && Wide(bytes) >= power(1000, int(unit) + 2)) ++unit;
    Wide steps = roundedInUnit(bytes, unit);
    // Rounding can reach 1000 of the chosen unit: 999,999 bytes rounds to 1000 KB, so it is
    // rounded again in MB, and 9,999,990 divided by 10^6 rounds up to 10 steps, "1 MB".
    if (unit + 1 < byteUnits.size() && steps >= 1000 * power(10, byteUnits[unit].decimals)) {
        ++unit;
        steps = roundedInUnit(bytes, unit);
    }
    return decimalText(steps, byteUnits[unit].decimals) + " " + byteUnits[unit].name;
}

struct ModifierSymbol {
    std::string_view symbol;
    std::string_view name;
};

// In the order the names are written.
constexpr std::array<ModifierSymbol, 3> modifierSymbols{{
    {"\u2318", "Ctrl"}, {"\u2325", "Alt"}, {"\u21E7", "Shift"},
}};

// The modifier symbol that `text` starts with, as an index into modifierSymbols.
int modifierAt(std::string_view text) {
    // The first symbol that matches wins; none of the three is a prefix of another.
    for (std::size_t i = 0; i < modifierSymbols.size(); ++i) {
        if (text.starts_with(modifierSymbols[i].symbol)) return int(i);
    }
    return -1;
}

bool startsKey(std::string_view rest) {
    // A comma that ends the text is the key itself ("⌘," opens settings), not punctuation.
    if (rest == ",") return true;
    // Any other first character counts as a key, so "⌘Z" is joined with "+", but in "⇧ then" the
    // space keeps the names apart.
    return !rest.empty() && rest.front() != ' ' && rest.front() != ')' && rest.front() != ',' &&
           rest.front() != '.' && rest.front() != '\t' && rest.front() != '\n';
}

// Key caps write a few keys as words after a space: "⇧ space".
bool startsKeyWord(std::string_view rest) {
    for (std::string_view word : {"space", "esc", "return", "tab"}) {
        if (!rest.starts_with(word)) continue;
        const std::string_view after = rest.substr(word.size());
        // The word must not run on into more letters: "⇧ esc" is joined, "⇧ spaces" is not.
        if (after.empty() || !std::isalpha(static_cast<unsigned char>(after.front()))) return true;
    }
    return false;
}

}  // namespace

std::string byteCountText(std::int64_t bytes) {
    // Negating through unsigned subtraction also covers the lowest int64 value, whose size does
    // not fit in a signed 64-bit number.
    if (bytes < 0) return "-" + unsignedByteCountText(std::uint64_t(0) - std::uint64_t(bytes));
    return unsignedByteCountText(std::uint64_t(bytes));
}

std::string exportDateText(const std::tm& local) {
    // Hours 0 and 12 both show as 12: 00:30:00 reads "12.30.00 AM" and 12:30:00 reads "12.30.00
    // PM".
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d at %d.%02d.%02d %s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, hour, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string exportDateText(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    return exportDateText(local);
}

std::string shortcutDisplayText(std::string_view text) {
    std::string result;
    while (!text.empty()) {
        // Text outside a modifier run is copied byte by byte, so the UTF-8 of other symbols passes
        // through whole.
        if (modifierAt(text) < 0) {
            result += text.front();
            text.remove_prefix(1);
            continue;
        }
        // A run is collected in any order, and repeats count once; the names are then written in
        // table order, so "⇧⌘" reads "Ctrl+Shift".
        std::array<bool, modifierSymbols.size()> held{};
        for (int m; (m = modifierAt(text)) >= 0;) {
            held[std::size_t(m)] = true;
            text.remove_prefix(modifierSymbols[std::size_t(m)].symbol.size());
        }
        std::string names;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (!held[i]) continue;
            if (!names.empty()) names += '+';
            names += modifierSymbols[i].name;
        }
        result += names;
        // A key right after the run gets "+". A space followed by a key word also gets "+", and
        // the space is dropped, so "⇧ space" reads "Shift+space". Otherwise the names stand alone:
        // "⇧" reads "Shift".
        if (startsKey(text)) {
            result += '+';
        } else if (text.starts_with(' ') && startsKeyWord(text.substr(1))) {
            result += '+';
            text.remove_prefix(1);
        }
    }
    return result;
}

}  // namespace pelmora::platform
