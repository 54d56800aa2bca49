#include "export/ExportFileName.h"

#include <clocale>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include <QLocale>

namespace pelmora {
namespace {

// A moment given in the system's own time zone, as the name is written in it.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour,
                                                int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

TEST(ExportFileNameTest, NamesCarryTheDateOnTheTwelveHourClock) {
    struct Row {
        std::optional<std::string> name;
        std::chrono::system_clock::time_point date;
        std::string expected;
    };
    const Row rows[] = {
        {"Screenshot 2025-03-04 at 09.15.00", localTime(2025, 3, 6, 14, 5, 9),
         "Screenshot 2025-03-04 at 09.15.00 (Pelmora 2025-03-06 at 2.05.09 PM)"},
        {std::nullopt, localTime(2025, 1, 1, 0, 0, 0), "Pelmora 2025-01-01 at 12.00.00 AM"},
        {std::nullopt, localTime(2025, 7, 9, 12, 0, 0), "Pelmora 2025-07-09 at 12.00.00 PM"},
        {std::nullopt, localTime(2025, 12, 31, 23, 59, 59), "Pelmora 2025-12-31 at 11.59.59 PM"},
        {"", localTime(2025, 1, 1, 9, 3, 4), "Pelmora 2025-01-01 at 9.03.04 AM"},
        {" \t ", localTime(2025, 1, 1, 9, 3, 4), "Pelmora 2025-01-01 at 9.03.04 AM"},
        {" shot", localTime(2025, 1, 1, 9, 3, 4), " shot (Pelmora 2025-01-01 at 9.03.04 AM)"},
    };
    for (const Row& row : rows) EXPECT_EQ(exportFileName(row.name, row.date), row.expected);
}

TEST(ExportFileNameTest, AnotherLocaleLeavesTheNameAsItIs) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");   // may be missing; the Qt default still changes
    EXPECT_EQ(exportFileName(std::nullopt, localTime(2025, 3, 6, 14, 5, 9)),
              "Pelmora 2025-03-06 at 2.05.09 PM");
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(savedQt);
}

}  // namespace
}  // namespace pelmora
