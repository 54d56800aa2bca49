/*
 * Checks screenshotCaptureDate, which reads a date and time out of a screenshot file name and
 * turns it into an instant by reading them as wall-clock time in a given zone. Each result is
 * checked by writing the instant back as local text in the same zone, and one case compares the
 * same name across two zones.
 */
#include "watch/ScreenshotCaptureDate.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// The local time a date stands for, written back as text in `zone`.
std::string localText(std::chrono::system_clock::time_point date, const QTimeZone& zone) {
    // The instant is converted to milliseconds since the epoch so that QDateTime can render it as
    // wall-clock time in zone.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

struct Case {
    const char* name;
    const char* expected;   // none when the name gives no date
};

TEST(ScreenshotCaptureDateTest, ReadsTheCaptureTimeOfAScreenshotNameInTheGivenZone) {
    const QTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.isValid());
    // 12 AM reads as hour 0 and 12 PM as hour 12. Narrow and plain no-break spaces before PM are
    // accepted. No date comes from 13 PM, 0 AM, February 30, hour 24, a local time skipped by the
    // clock change, the dashed form, a time without seconds, or an empty name.
    const Case cases[] = {
        {"Screenshot 2024-05-01 at 9.41.07 PM.png", "2024-05-01 21:41:07"},
        {"Screenshot 2024-05-01 at 9.41.07\u202FPM.png", "2024-05-01 21:41:07"},
        {"Screenshot 2024-05-01 at 9.41.07\u00A0PM.png", "2024-05-01 21:41:07"},
        {"Screenshot 2024-05-01 at 9.41.07PM.png", "2024-05-01 21:41:07"},
        {"Screenshot 2024-05-01 at 12.05.00 AM.png", "2024-05-01 00:05:00"},
        {"Screenshot 2024-05-01 at 12.05.00 PM.png", "2024-05-01 12:05:00"},
        {"Screenshot 2024-05-01 at 21.41.07.png", "2024-05-01 21:41:07"},
        {"copy of 2024-05-01 at 21.41.07 (2).png", "2024-05-01 21:41:07"},
        // A lower-case pm is not recognised: the hour stands on the 24-hour clock.
        {"Screenshot 2024-05-01 at 9.41.07 pm.png", "2024-05-01 09:41:07"},
        {"Screenshot 2024-05-01 at 13.00.00 PM.png", nullptr},
        {"Screenshot 2024-05-01 at 0.00.00 AM.png", nullptr},
        {"Screenshot 2024-02-30 at 10.00.00.png", nullptr},
        {"Screenshot 2024-05-01 at 24.00.00.png", nullptr},
        // Skipped by the change to summer time in Berlin.
        {"Screenshot 2024-03-31 at 2.30.00.png", nullptr},
        {"Screenshot from 2024-05-01 21-41-07.png", nullptr},
        {"Screenshot 2024-05-01 at 9.41.png", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto date = screenshotCaptureDate(c.name, zone);
        if (!c.expected) {
            EXPECT_EQ(date, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(date.has_value()) << c.name;
        EXPECT_EQ(localText(*date, zone), c.expected) << c.name;
    }
}

TEST(ScreenshotCaptureDateTest, TheSameNameMeansAnotherInstantInAnotherZone) {
    const auto name = "Screenshot 2024-05-01 at 9.41.07 PM.png";
    const auto utc = screenshotCaptureDate(name, QTimeZone::utc());
    const auto tokyo = screenshotCaptureDate(name, QTimeZone("Asia/Tokyo"));
    ASSERT_TRUE(utc && tokyo);
    // 21:41:07 in UTC comes nine hours after 21:41:07 in Tokyo, which sits at UTC+9 with no
    // daylight saving.
    EXPECT_EQ(*utc - *tokyo, std::chrono::hours(9));
}

}  // namespace
}  // namespace pelmora
