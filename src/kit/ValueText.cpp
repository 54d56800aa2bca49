/*
 * Formats fractions as percentage read-outs and drafts, reads typed percentages back in the C
 * locale, and computes scrub values, with clamping to a ValueRange throughout.
 */
#include "kit/ValueText.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "kit/ViewMetrics.h"

namespace pelmora {

namespace {

// Spaces and tabs, and the other white space that stays on one line.
bool isHorizontalSpace(QChar c) {
    if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
        c == QChar(0x2029))
        return false;
    return c.isSpace();
}

// strtod in the C locale, whatever the user's locale.
double readCNumber(const char* text, char** end) {
    // Created once and reused for every parse.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, cLocale);
}

}  // namespace

double ValueRange::clamp(double value) const {
    if (value <= lower) return lower;
    if (value > upper) return upper;
    return value;
}

QString percentText(double fraction) {
    const double p = fraction * 100;
    const double r = std::round(p * 10) / 10;
    // For example, 0.055 prints "5.5%", while 0.0999 gives p 9.99 and r 10.0, which is whole, so
    // it prints "10%".
    if (p > 0 && p < 10 && r != std::floor(r)) return QString::asprintf("%.1f%%", r);
    return QString::asprintf("%.0f%%", p);
}

bool readsAsZero(double fraction) {
    const double p = fraction * 100;
    // Below 10 % the read-out has tenths, so zero means rounding to 0.0: 0.0004 gives 0.04 %,
    // which reads as zero, but 0.0006 gives 0.1 %, which does not.
    const double k = p < 10 ? 10 : 1;
    return std::round(p * k) / k == 0;
}

QString draftText(double fraction) {
    const double p = fraction * 100;
    return p > 0 && p < 10 ? QString::asprintf("%.1f", p) : QString::asprintf("%.0f", p);
}

std::optional<double> parsePercent(const QString& text, const ValueRange& range) {
    QString s = text;
    s.remove(u'%');
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && isHorizontalSpace(s[first])) ++first;
    while (last > first && isHorizontalSpace(s[last - 1])) --last;
    s = s.mid(first, last - first);
    if (s.isEmpty()) return std::nullopt;
    const QByteArray bytes = s.toUtf8();
    // strtod would skip leading white space (a line break here); the whole text must be the number.
    if (std::isspace(static_cast<unsigned char>(bytes.front()))) return std::nullopt;
    char* end = nullptr;
    const double number = readCNumber(bytes.constData(), &end);
    // Anything after the number, as in "12,5", stops the read early and is refused; "inf" reads
    // but fails the finite test.
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    if (!std::isfinite(number)) return std::nullopt;
    // For example, " 150 %" trims to "150", giving 1.5, which clamps to 1 in a 0…1 range.
    return range.clamp(number / 100);
}

double scrubValue(double start, double translation, const ValueRange& range, bool fine) {
    const double factor = fine ? metrics::value::fineFactor : 1.0;
    // Starting from 0.2 in 0…1, 55 pixels to the right gives 0.45, or 0.2625 with the fine
    // modifier.
    return range.clamp(start + translation / metrics::value::pixelsPerRange * range.span() * factor);
}

}  // namespace pelmora
