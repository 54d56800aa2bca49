/*
 * Tests the two ways ScreenCaptureMark tells a screenshot apart from another image: by file name
 * and by an extended attribute. hasScreenshotName matches the default names of desktop screenshot
 * tools and of scrot, grim, ksnip and Flameshot, checking each date and time field against its
 * range. hasAttribute looks for ScreenCaptureMark::attributeName on the file. isMarked is expected
 * to hold for a file carrying it whatever the file's name. The attribute tests skip themselves
 * where the file system refuses user attributes.
 */
#include "platform/desktop/ScreenCaptureMark.h"

#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace pelmora::platform {
namespace {

// Per the cases, the "Screenshot" prefix is case-sensitive and must start the name, with a full
// date and time and an image extension in any case. Copy counters and free text after the
// timestamp are allowed, while a seven-digit time or a missing extension is refused.
TEST(ScreenCaptureMarkTest, TheScreenshotToolsDefaultNamesAreMarkedAndOthersAreNot) {
    struct Case {
        const char* name;
        bool marked;
    };
    const Case cases[] = {
        {"Screenshot from 2024-01-01 12-34-56.png", true},
        {"Screenshot_2024-01-01_12-34-56.png", true},
        {"Screenshot_20240101_123456.png", true},
        {"Screenshot 2024-01-01 at 12.34.56.png", true},
        {"Screenshot 2024-01-01 at 9.41.07 PM.png", true},
        {"Screenshot from 2024-01-01 12-34-56 (2).jpg", true},
        {"Screenshot_20240101_123456-1.PNG", true},
        {"Screenshot from 2024-01-01 12-34-56 holiday.png", true},
        {"Screenshot_2024-01-01_12-34-56_edited.png", true},
        {"screenshot from 2024-01-01 12-34-56.png", false},
        {"My Screenshot from 2024-01-01 12-34-56.png", false},
        {"Screenshot from 2024-01-01.png", false},
        {"Screenshot_20240101_1234567.png", false},
        {"Screenshot_2024-01-01_12-34-56", false},
        {"Screenshot.png", false},
        {"photo.png", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenCaptureMark::hasScreenshotName(c.name), c.marked) << c.name;
}

// Each tool's pattern must fill the whole name up to an allowed suffix. Month 13, day 32, hour 24
// or minute 60 fail, and so do a wrong extension or extra text in front.
TEST(ScreenCaptureMarkTest, TheDefaultNamesOfScrotGrimKsnipAndFlameshotAreMarkedAndNearMissesAreNot) {
    struct Case {
        const char* name;
        bool marked;
    };
    // Flameshot names accept only a copy counter after the time, as "_N" or " (N)". A counter of
    // 0, an empty counter, words, or AM/PM are refused, while the desktops' own names allow free
    // text.
    const Case cases[] = {
        // scrot
        {"2026-12-15-171001_1920x1200_scrot.png", true},
        {"2026-12-15-171001_800x600_scrot_000.png", true},
        {"2026-12-15-171001_1920x1200_scrot.txt", false},
        {"2026-12-15-171001_scrot.png", false},
        {"2026-13-15-171001_1920x1200_scrot.png", false},
        {"2026-12-15-251001_1920x1200_scrot.png", false},
        {"2026-12-15-171001_1920x1200_scrot2.png", false},
        {"my 2026-12-15-171001_1920x1200_scrot.png", false},
        // grim
        {"20261215_17h10m01s_grim.png", true},
        {"20261215_17h10m01s_grim.JPG", true},
        {"20261215_17h10m01s.png", false},
        {"20261315_17h10m01s_grim.png", false},
        {"20261215_17h60m01s_grim.png", false},
        {"20261215_17h10m01s_grim.png.part", false},
        {"grim_20261215_17h10m01s.png", false},
        // ksnip
        {"ksnip_20261215-171001.png", true},
        {"ksnip_20261215-171001 (1).png", true},
        {"ksnip_20261215.png", false},
        {"ksnip_20261215-1710011.png", false},
        {"ksnip_20261315-171001.png", false},
        {"Ksnip_20261215-171001.png", false},
        {"ksnip_20261215-171001.webp", false},
        // Flameshot, with seconds or without, as the whole name but for a copy counter
        {"2026-12-15_17-10.png", true},
        {"2026-12-15_17-10-01.png", true},
        {"2026-12-15_17-10_1.png", true},
        {"2026-12-15_17-10-01_12.jpeg", true},
        {"2026-12-15_17-10 (2).png", true},
        {"2026-12-15_17-10-01 (2).png", true},
        {"2026-12-15_17-10 holiday.jpg", false},
        {"2026-12-15_17-10-01 trip.png", false},
        {"2026-12-15_17-10_x.png", false},
        {"2026-12-15_17-10-01_edited.png", false},
        {"2026-12-15_17-10 PM.png", false},
        {"2026-12-15_17-10_1 beach.png", false},
        {"2026-12-15_17-10 (2) beach.png", false},
        {"2026-12-15_17-10 (copy).png", false},
        {"2026-12-15_17-10_.png", false},
        {"2026-12-15_17-10_0.png", false},
        {"2026-12-15_17-10 (2.png", false},
        {"2026-12-15_17.png", false},
        {"2026-12-15.png", false},
        {"2026-13-15_17-10.png", false},
        {"2026-12-32_17-10.png", false},
        {"2026-12-15_24-10.png", false},
        {"2026-12-15_17-100.png", false},
        {"photo 2026-12-15_17-10.png", false},
        {"2026-12-15_17-10", false},
        {"2026-12-15_17-10.gif", false},
        // The desktops' own names keep to the same ranges.
        {"Screenshot from 2026-13-15 17-10-01.png", false},
        {"Screenshot_20261215_246001.png", false},
        {"Screenshot 2026-12-15 at 24.10.01.png", false},
        {"Screenshot from 2026-12-15 17-10-01.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenCaptureMark::hasScreenshotName(c.name), c.marked) << c.name;
}

// Each test starts from photo.png carrying the attribute with an empty value; the name itself has
// no screenshot pattern.
class ScreenCaptureAttributeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        std::ofstream(file) << "pixels";
        // Setting the attribute here also tests for support, so on file systems without user
        // attributes the test is skipped rather than failed.
        if (::setxattr(file.c_str(), ScreenCaptureMark::attributeName, "", 0, 0) != 0) {
            GTEST_SKIP() << "this file system refuses user attributes";
        }
    }

    QTemporaryDir temporary;
    std::filesystem::path folder = temporary.path().toStdString();
    std::filesystem::path file = folder / "photo.png";
};

// The empty value set in SetUp is enough, and a second file only counts as marked once it carries
// the attribute.
TEST_F(ScreenCaptureAttributeTest, AFileCarryingTheAttributeIsMarkedWhateverItsNameAndValue) {
    EXPECT_TRUE(ScreenCaptureMark::hasAttribute(file));
    EXPECT_TRUE(ScreenCaptureMark::isMarked(file));

    const auto other = folder / "other.png";
    std::ofstream(other) << "pixels";
    EXPECT_FALSE(ScreenCaptureMark::isMarked(other));
    ASSERT_EQ(::setxattr(other.c_str(), ScreenCaptureMark::attributeName, "1", 1, 0), 0);
    EXPECT_TRUE(ScreenCaptureMark::isMarked(other));
}

// The link's own name has no pattern and no attribute of its own, so the mark must come from
// following it to the file.
TEST_F(ScreenCaptureAttributeTest, ALinkToAMarkedFileIsMarked) {
    const auto link = folder / "link.png";
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(ScreenCaptureMark::isMarked(link));
}

// A link to itself cannot be resolved, and neither it nor a missing file counts as marked.
TEST_F(ScreenCaptureAttributeTest, AMissingFileOrALinkLoopIsNotMarked) {
    const auto loop = folder / "loop.png";
    std::filesystem::create_symlink(loop, loop);
    EXPECT_FALSE(ScreenCaptureMark::isMarked(loop));
    EXPECT_FALSE(ScreenCaptureMark::isMarked(folder / "missing.png"));
}

}  // namespace
}  // namespace pelmora::platform
