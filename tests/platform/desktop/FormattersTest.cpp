/*
 * Checks three text formatters. The byte count uses decimal units with a precision for each unit.
 * The export date always uses a 12-hour clock in English, whatever LC_TIME is set to. The shortcut
 * text writes modifier symbols as this desktop names them. The date tests build local broken-down
 * times directly. The moment test sets TZ and LC_TIME and restores both afterwards.
 */
#include <clocale>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "platform/desktop/Formatters.h"
#include "platform/desktop/DesktopTestSupport.h"

namespace pelmora::platform {
namespace {

struct ByteCase {
    std::int64_t bytes;
    const char* text;
};

TEST(ByteCountText, WritesFileSizesInDecimalUnitsWithTheirOwnPrecision) {
    // Units step by 1000. KB is shown whole, MB with one decimal, and GB and above with two, with
    // trailing zeros dropped: 1,200,000,000 gives 1.2 GB. Halves go to the even digit: 2500 gives
    // 2 KB and 1,250,000 gives 1.2 MB. When rounding reaches 1000 it moves to the next unit:
    // 999,500 is 999.5 KB, which becomes 1 MB. Zero is written as "Zero KB", and negative counts
    // mirror the positive ones.
    const ByteCase cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {12, "12 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {2500, "2 KB"},
        {123'456, "123 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'250'000, "1.2 MB"},
        {1'350'000, "1.4 MB"},
        {12'345'678, "12.3 MB"},
        {999'960'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'200'000'000, "1.2 GB"},
        {2'000'000'000'000, "2 TB"},
        {INT64_MAX, "9.22 EB"},
        {-12, "-12 bytes"},
        {INT64_MIN, "-9.22 EB"},
    };
    for (const auto& c : cases) EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
}

// tm counts months from 0 and years from 1900. Every other field is zero, including tm_isdst.
std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(ExportDateText, UsesTwelveHourClockWithoutLeadingZeroAndPointsBetweenTimeParts) {
    // Midnight is 12 AM and noon is 12 PM. The hour has no leading zero, and the year is padded to
    // four digits, so 812 gives 0812.
    EXPECT_EQ(exportDateText(localTime(2025, 1, 1, 0, 0, 0)), "2025-01-01 at 12.00.00 AM");
    EXPECT_EQ(exportDateText(localTime(2025, 3, 6, 14, 5, 9)), "2025-03-06 at 2.05.09 PM");
    EXPECT_EQ(exportDateText(localTime(2025, 12, 31, 12, 0, 0)), "2025-12-31 at 12.00.00 PM");
    EXPECT_EQ(exportDateText(localTime(2025, 7, 4, 11, 59, 59)), "2025-07-04 at 11.59.59 AM");
    EXPECT_EQ(exportDateText(localTime(812, 7, 4, 9, 1, 2)), "0812-07-04 at 9.01.02 AM");
}

// Time zone changes take effect through tzset, both ways.
class TimeZone {
public:
    // tzset makes the C library read the changed TZ again.
    explicit TimeZone(const char* zone) : variable_("TZ", zone) { tzset(); }

private:
    struct TzsetOnExit {
        ~TzsetOnExit() { tzset(); }
    };
    TzsetOnExit after_;  // destroyed last, once variable_ has put TZ back
    testing::ScopedEnvironment variable_;
};

TEST(ExportDateText, WritesAMomentInTheCurrentTimeZoneWhateverTheLocale) {
    const TimeZone zone("UTC+2");  // POSIX sign: two hours behind UTC
    // The text is copied because the pointer setlocale returns may be changed by the next call.
    const std::string oldLocale = setlocale(LC_TIME, nullptr);
    setlocale(LC_TIME, "de_DE.UTF-8");
    const auto moment = std::chrono::system_clock::from_time_t(1735689600);  // 2025-01-01 00:00 UTC
    // UTC+2 puts local time two hours behind UTC, so midnight UTC shows as 10 PM the day before,
    // still in English despite the German locale.
    EXPECT_EQ(exportDateText(moment), "2024-12-31 at 10.00.00 PM");
    setlocale(LC_TIME, oldLocale.c_str());
}

TEST(ShortcutDisplayText, NamesModifierSymbolsTheWayThisDesktopWritesThem) {
    // Command becomes Ctrl, shift becomes Shift and option becomes Alt, always in the order Ctrl,
    // Shift, Alt, joined with +. A key that follows the symbols is joined with + too. Other
    // symbols, such as return and delete, stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"(\u2318Z undoes)", "(Ctrl+Z undoes)"},
        {"Redo (\u21E7\u2318Z)", "Redo (Ctrl+Shift+Z)"},
        {"\u2318\u21E75", "Ctrl+Shift+5"},
        {"\u2318,", "Ctrl+,"},
        {"Press \u2318, then go on", "Press Ctrl, then go on"},
        {"\u2325\u2318C", "Ctrl+Alt+C"},
        {"\u21E7", "Shift"},
        {"\u2318", "Ctrl"},
        {"\u21E7 space", "Shift+space"},
        {"Hold \u21E7 and drag", "Hold Shift and drag"},
        {"Send (\u2318\u21A9)", "Send (Ctrl+\u21A9)"},
        {"Clear (\u232B)", "Clear (\u232B)"},
        {"no keys at all", "no keys at all"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(shortcutDisplayText(text), shown) << text;
}

}  // namespace
}  // namespace pelmora::platform
