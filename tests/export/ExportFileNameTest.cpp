#include "export/ExportFileName.h"

#include <clocale>
#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QLocale>

#include "export/ExportFormat.h"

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

// A picked name ends in the chosen format's extension, so the name never disagrees with the
// bytes written under it.
TEST(ExportFileNameTest, TheWrittenFileEndsInAnExtensionOfTheChosenFormat) {
    struct Row {
        std::filesystem::path chosen;
        ExportFormat format;
        std::filesystem::path written;
    };
    const Row rows[] = {
        // Another image format's extension gives way.
        {"/out/check.png", ExportFormat::jpeg, "/out/check.jpg"},
        {"/out/check2.jpg", ExportFormat::png, "/out/check2.png"},
        {"/out/check.jpeg", ExportFormat::png, "/out/check.png"},
        {"/out/check.JPG", ExportFormat::png, "/out/check.png"},
        {"/out/check.PNG", ExportFormat::jpeg, "/out/check.jpg"},
        {"/out/archive.tiff", ExportFormat::jpeg, "/out/archive.jpg"},
        {"/out/x.webp", ExportFormat::png, "/out/x.png"},
        // One the format answers to stays as typed.
        {"/out/check.png", ExportFormat::png, "/out/check.png"},
        {"/out/check.PNG", ExportFormat::png, "/out/check.PNG"},
        {"/out/check.jpg", ExportFormat::jpeg, "/out/check.jpg"},
        {"/out/check.jpeg", ExportFormat::jpeg, "/out/check.jpeg"},
        {"/out/check.JPEG", ExportFormat::jpeg, "/out/check.JPEG"},
        {"/out/check.JPG", ExportFormat::jpeg, "/out/check.JPG"},
        {"/out/check.jpe", ExportFormat::jpeg, "/out/check.jpe"},
        // No extension, or one of no image, gets the format's after it.
        {"/out/check", ExportFormat::jpeg, "/out/check.jpg"},
        {"/out/photo.v2", ExportFormat::png, "/out/photo.v2.png"},
        {"/out/notes.txt", ExportFormat::jpeg, "/out/notes.txt.jpg"},
        {"/out/Pelmora 2025-01-01 at 12.00.00 AM", ExportFormat::png, "/out/Pelmora 2025-01-01 at 12.00.00 AM.png"},
        {"/out/x.png.gz", ExportFormat::png, "/out/x.png.gz.png"},
        // A hidden name is no extension.
        {"/out/.png", ExportFormat::png, "/out/.png.png"},
        {"/out/.png", ExportFormat::jpeg, "/out/.png.jpg"},
        {"/out/.hidden.png", ExportFormat::jpeg, "/out/.hidden.jpg"},
        // Dots in folders are no extension.
        {"/tmp/a.b/check", ExportFormat::png, "/tmp/a.b/check.png"},
        {"/tmp/a.png/check", ExportFormat::jpeg, "/tmp/a.png/check.jpg"},
        // A trailing dot is where the extension goes.
        {"/out/check.", ExportFormat::png, "/out/check.png"},
        {"/out/check..", ExportFormat::jpeg, "/out/check..jpg"},
        {"check.png", ExportFormat::jpeg, "check.jpg"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(exportFilePath(row.chosen, row.format), row.written)
            << row.chosen << " as " << rawValue(row.format);
    }
}

}  // namespace
}  // namespace pelmora
