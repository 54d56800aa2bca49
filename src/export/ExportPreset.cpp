/*
 * Parses and bounds custom export sizes, and gives ExportPreset its fixed size, help sentence and
 * hash. Field text is trimmed of Unicode spaces and read as one number in the C locale, then
 * checkedCustomSize rounds each side and keeps it only within 64 to 8000. help picks platform,
 * custom or ratio text, and adds a doubled-size note when a ratio's scale is over 1. The hash
 * mixes the case index with its payload, so presets equal under operator== hash alike.
 */
#include "export/ExportPreset.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <locale.h>

#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::Size;

namespace {

constexpr double smallestCustomSide = 64;
constexpr double largestCustomSide = 8000;

constexpr std::string_view twiceTheSize = "Twice the size";
constexpr std::string_view softerText = ". Text may look a little softer.";

// The UTF-8 length of a space separator (Unicode category Zs) or tab at the front of `text`,
// or 0 when it starts with anything else.
std::size_t leadingSpaceLength(std::string_view text) {
    // Each entry is the UTF-8 bytes of one separator; none is longer than three bytes, which
    // bounds trailingSpaceLength's search.
    static constexpr std::string_view separators[] = {
        " ", "\t", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
        "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (std::string_view s : separators) {
        if (text.starts_with(s)) return s.size();
    }
    return 0;
}

// Tries tails of 1 to 3 bytes and returns the first that is one whole separator: for "12" followed
// by a no-break space, the 1-byte tail matches nothing and the 2-byte tail matches, so 2 is
// returned.
std::size_t trailingSpaceLength(std::string_view text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        if (leadingSpaceLength(tail) == length) return length;
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (std::size_t n = leadingSpaceLength(text)) text.remove_prefix(n);
    while (std::size_t n = trailingSpaceLength(text)) text.remove_suffix(n);
    return text;
}

// strtod reads numbers by the process locale; this one never changes with it.
locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The whole text as one number, or nothing. strtod would skip leading white space itself,
// so a text that starts with any is refused first.
std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    // trimmed removes only Zs separators and tabs, so a leading newline or other C white space
    // survives to here; strtod would skip it silently, so it is refused instead.
    switch (text.front()) {
    case '\0': case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        return std::nullopt;
    default: break;
    }
    const std::string copy(text);   // strtod needs the terminating NUL
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, posixLocale());
    // Any unread character makes end stop short: for "12px", end points at 'p' and the text is
    // refused.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

bool isCustomSide(double side) {
    return side >= smallestCustomSide && side <= largestCustomSide;
}

void combine(std::size_t& seed, std::size_t value) {
    // The shifts of seed make the order of mixing matter, so swapping a custom width and height
    // changes the hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Negative zero hashes as zero, so equal presets hash alike.
std::size_t hashNumber(double x) { return std::hash<double>{}(x == 0 ? 0.0 : x); }

}  // namespace

std::optional<Size> ExportPreset::fixedSize() const {
    if (const Platform* p = asPlatform()) return pixelSize(p->platform);
    if (const Custom* c = asCustom()) return c->size;
    return std::nullopt;
}

std::string ExportPreset::help() const {
    if (const Platform* p = asPlatform()) return std::string(pelmora::help(p->platform));
    if (asCustom()) return "Exactly this size, with backdrop added to fit \u2014 never cropped.";
    const Ratio& r = std::get<Ratio>(value_);
    // Written as !(scale > 1), so a NaN scale also gets the single-scale text.
    if (!(r.scale > 1)) return std::string(pelmora::help(r.ratio));
    // For example, standard at scale 2 gives "4:3, twice the size. Text may look a little
    // softer."; automatic gives "Twice the size. Text may look a little softer."
    std::string text = r.ratio == ExportRatio::automatic
                           ? std::string(twiceTheSize)
                           : std::string(label(r.ratio)) + ", twice the size";
    return text + std::string(softerText);
}

std::optional<Size> customExportSize(std::string_view widthText, std::string_view heightText) {
    const std::optional<double> width = number(widthText);
    const std::optional<double> height = number(heightText);
    if (!width || !height) return std::nullopt;
    return checkedCustomSize(*width, *height);
}

std::optional<Size> checkedCustomSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    // Rounding comes before the bound check, so 63.5 becomes 64 and passes, 63.4 becomes 63 and is
    // refused, and 8000.4 passes as 8000.
    const double w = platform::roundHalfAway(width);
    const double h = platform::roundHalfAway(height);
    if (!isCustomSide(w) || !isCustomSide(h)) return std::nullopt;
    return Size{w, h};
}

}  // namespace pelmora

std::size_t std::hash<pelmora::ExportPreset>::operator()(
    const pelmora::ExportPreset& preset) const noexcept {
    using pelmora::rawValue;
    std::size_t seed = std::size_t(preset.kind());
    const std::hash<std::string_view> text;
    if (const auto* r = preset.asRatio()) {
        pelmora::combine(seed, text(rawValue(r->ratio)));
        // Goes through hashNumber so that 0.0 and -0.0, which compare equal, hash alike.
        pelmora::combine(seed, pelmora::hashNumber(r->scale));
    } else if (const auto* p = preset.asPlatform()) {
        pelmora::combine(seed, text(rawValue(p->platform)));
    } else if (const auto* c = preset.asCustom()) {
        pelmora::combine(seed, pelmora::hashNumber(c->size.width));
        pelmora::combine(seed, pelmora::hashNumber(c->size.height));
    }
    return seed;
}
