#include "platform/desktop/ScreenCaptureMark.h"

#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace pelmora::platform {
namespace {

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

class ScreenCaptureAttributeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        std::ofstream(file) << "pixels";
        if (::setxattr(file.c_str(), ScreenCaptureMark::attributeName, "", 0, 0) != 0) {
            GTEST_SKIP() << "this file system refuses user attributes";
        }
    }

    QTemporaryDir temporary;
    std::filesystem::path folder = temporary.path().toStdString();
    std::filesystem::path file = folder / "photo.png";
};

TEST_F(ScreenCaptureAttributeTest, AFileCarryingTheAttributeIsMarkedWhateverItsNameAndValue) {
    EXPECT_TRUE(ScreenCaptureMark::hasAttribute(file));
    EXPECT_TRUE(ScreenCaptureMark::isMarked(file));

    const auto other = folder / "other.png";
    std::ofstream(other) << "pixels";
    EXPECT_FALSE(ScreenCaptureMark::isMarked(other));
    ASSERT_EQ(::setxattr(other.c_str(), ScreenCaptureMark::attributeName, "1", 1, 0), 0);
    EXPECT_TRUE(ScreenCaptureMark::isMarked(other));
}

TEST_F(ScreenCaptureAttributeTest, ALinkToAMarkedFileIsMarked) {
    const auto link = folder / "link.png";
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(ScreenCaptureMark::isMarked(link));
}

TEST_F(ScreenCaptureAttributeTest, AMissingFileOrALinkLoopIsNotMarked) {
    const auto loop = folder / "loop.png";
    std::filesystem::create_symlink(loop, loop);
    EXPECT_FALSE(ScreenCaptureMark::isMarked(loop));
    EXPECT_FALSE(ScreenCaptureMark::isMarked(folder / "missing.png"));
}

}  // namespace
}  // namespace pelmora::platform
