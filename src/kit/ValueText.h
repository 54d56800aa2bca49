#pragma once

#include <optional>

#include <QString>

namespace pelmora {

// A closed range of fractions.
struct ValueRange {
    double lower = 0;
    double upper = 1;
    double span() const { return upper - lower; }
    // At or below the lower bound gives the lower bound, above the upper bound the upper one.
    double clamp(double value) const;
};

// The read-out of a fraction as a percentage: one decimal only below 10 % and only when it
// is not whole ("5.5%", "5%", "35%").
QString percentText(double fraction);
// Whether the read-out shows zero, so it is dimmed.
bool readsAsZero(double fraction);
// The text a value opens with for typing: one decimal below 10 %, none above, no percent
// sign; 0.05 opens as "5.0".
QString draftText(double fraction);
// A typed percentage read against `range`: percent signs anywhere are ignored, spaces and
// tabs at the ends are trimmed, the rest must read whole as one finite C-locale number.
// Nothing when it does not; otherwise the number ÷ 100, clamped to the range.
std::optional<double> parsePercent(const QString& text, const ValueRange& range);
// The value a scrub reaches: the whole range per 220 pixels of horizontal travel since the
// press, a quarter of that with the fine modifier, clamped.
double scrubValue(double start, double translation, const ValueRange& range, bool fine);

}  // namespace pelmora
