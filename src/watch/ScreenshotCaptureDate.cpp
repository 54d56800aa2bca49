/*
 * Parses a capture time from a screenshot file name. One regex finds the first date-and-time text,
 * its six groups are read as numbers, and an AM or PM suffix is folded into a 24-hour hour. The
 * result is then checked against the zone for times that do not exist.
 */
#include "watch/ScreenshotCaptureDate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace pelmora {
namespace {

// Digits are ASCII digits only: Unicode properties stay off.
const QRegularExpression& capturePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}) at (\\d{1,2})\\.(\\d{2})\\.(\\d{2})"
                       "(?:[\\s\\x{202F}\\x{00A0}]*([AP]M))?"));
    return pattern;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> screenshotCaptureDate(std::string_view fileName,
                                                                           const QTimeZone& zone) {
    const auto name = QString::fromUtf8(fileName.data(), qsizetype(fileName.size()));
    const auto match = capturePattern().match(name);
    if (!match.hasMatch()) return std::nullopt;

    int parts[6] = {};
    for (int group = 1; group <= 6; ++group) {
        bool read = false;
        parts[group - 1] = match.captured(group).toInt(&read, 10);
        if (!read) return std::nullopt;
    }
    auto& hour = parts[3];
    if (const auto half = match.captured(7); !half.isEmpty()) {
        // Checked before folding, so "13.00.00 PM" fails instead of reading as hour 25.
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 AM becomes 0, and 1 PM to 11 PM add 12, so 12 PM stays 12 and "9.41.07 PM" gives
        // 21:41:07.
        if (half == QLatin1String("AM") && hour == 12) hour = 0;
        else if (half == QLatin1String("PM") && hour < 12) hour += 12;
    }

    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(hour, parts[4], parts[5]);
    // QDate rejects dates such as 30 February, and QTime rejects hour 24 or minute 60.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime local(date, time, zone);
    // A local time skipped by a clock change comes back moved: it does not exist.
    if (!local.isValid() || local.date() != date || local.time() != time) return std::nullopt;
    // Milliseconds since the epoch, independent of zone, become the system_clock time point.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

}  // namespace pelmora
