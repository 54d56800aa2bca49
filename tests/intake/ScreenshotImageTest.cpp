#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "intake/IntakeFixtures.h"
#include "intake/PreparedShot.h"
#include "intake/ScreenshotImage.h"
#include "platform/codecs/ImageFormatMakers.h"
#include "platform/desktop/Pasteboard.h"

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using Pasted = ScreenshotImage::Pasted;

class ScreenshotImageTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    platform::MemoryPasteboard pasteboard;

    fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }
};

TEST_F(ScreenshotImageTest, AOneByOneFileLoadsAsAOneByOneImage) {
    const auto image = ScreenshotImage::load(writeFile(path("dot.png"), pngOf(1, 1)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1);
    EXPECT_EQ(image->height(), 1);
}

TEST_F(ScreenshotImageTest, AFileOverTheLimitsIsRefusedWithTheTooLargeText) {
    const auto file = writeFile(path("huge.png"), pngHeader(16385, 1));
    EXPECT_FALSE(ScreenshotImage::load(file));
    EXPECT_EQ(Pasted::file(file).failureText(), ScreenshotImage::tooLargeText);
}

TEST_F(ScreenshotImageTest, GifBmpAndWebpFilesLoadWithinTheLimitsAndBeyondThemGetTheTooLargeText) {
    using namespace platform::testing;
    const auto blue = [](int, int) { return platform::Pixel8{0, 0, 255, 255}; };
    const GifFrame frame{0, 0, 6, 4, false, {}, -1, [](int, int) { return std::uint8_t(0); }};
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
    } cases[] = {
        {"shot.gif", writeGif({6, 4, {{0, 0, 255}, {0, 0, 0}}, {frame}}), true},
        {"shot.bmp", writeBmp({40, 6, 4, 24, 0, {}, {}, bmpRows(6, 4, 24, false, blue)}), true},
        {"shot.webp", writeWebp(6, 4, WebpKind::lossyOpaque, blue), true},
        {"empty-screen.gif", writeGif({0, 0, {{0, 0, 255}, {0, 0, 0}}, {frame}}), true},
        {"huge.gif", gifScreen(32767, 32767), false},
        {"huge.bmp", writeBmp({40, 16385, 2, 24, 0, {}, {}, {}}), false},
        {"huge.webp", webpCanvas(32767, 32767, true), false},
    };
    for (const auto& c : cases) {
        const auto file = writeFile(path(c.name), c.bytes);
        const auto image = ScreenshotImage::load(file);
        EXPECT_EQ(image.has_value(), c.loads) << c.name;
        if (image) {
            EXPECT_EQ(image->width(), 6) << c.name;
            EXPECT_GT(image->pixel(3, 2).b, 240) << c.name;
        } else {
            EXPECT_EQ(Pasted::file(file).failureText(), ScreenshotImage::tooLargeText) << c.name;
        }
    }
}

TEST_F(ScreenshotImageTest, FilesThatAreNoImageEndUnreadable) {
    const Bytes valid = pngOf(40, 30);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.png", {}},
        {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"truncated.png", Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(valid.size() / 2))},
        {"lying.png", pngHeader(400, 300)},   // a header with no pixels behind it
        {"empty-side.png", pngHeader(0, 300)},  // a size that says nothing, not a large one
        {"screen-only.gif", platform::testing::gifScreen(0, 0)},
    };
    for (const auto& c : cases) {
        const auto file = writeFile(path(c.name), c.bytes);
        EXPECT_FALSE(ScreenshotImage::load(file)) << c.name;
        EXPECT_EQ(Pasted::file(file).failureText(), ScreenshotImage::unreadableText) << c.name;
    }
    EXPECT_EQ(Pasted::file(path("missing.png")).failureText(), ScreenshotImage::unreadableText);
    EXPECT_EQ(Pasted::data(valid).failureText(), ScreenshotImage::unreadableText);
}

TEST_F(ScreenshotImageTest, TheDisplayNameKeepsEverythingBeforeTheLastDot) {
    EXPECT_EQ(Pasted::file("/tmp/shot.final.png").displayName(), "shot.final");
    EXPECT_EQ(Pasted::data(pngOf(1, 1)).displayName(), std::nullopt);
}

TEST_F(ScreenshotImageTest, APasteboardWithAFileAndDataGivesTheFile) {
    const auto file = writeFile(path("shot.png"), pngOf(4, 4));
    pasteboard.setContents({{file}, {{platform::Pasteboard::pngType, pngOf(2, 2)}}});
    const auto pasted = ScreenshotImage::read(pasteboard);
    ASSERT_TRUE(pasted && pasted->asFile());
    EXPECT_EQ(pasted->asFile()->path, file);
}

TEST_F(ScreenshotImageTest, APasteboardWithoutAnImageGivesNothingAndIsNotTooLarge) {
    EXPECT_FALSE(ScreenshotImage::read(pasteboard));
    EXPECT_FALSE(ScreenshotImage::isTooLarge(pasteboard));
}

TEST_F(ScreenshotImageTest, PastedDataIsTakenUpToTheLimits) {
    const struct {
        std::uint32_t width, height;
        bool accepted;
    } cases[] = {{16384, 7324, true}, {16384, 7325, false}, {16385, 1, false}};
    for (const auto& c : cases) {
        pasteboard.setContents({{}, {{platform::Pasteboard::pngType, pngHeader(c.width, c.height)}}});
        EXPECT_EQ(ScreenshotImage::read(pasteboard).has_value(), c.accepted) << c.width << "x" << c.height;
        EXPECT_EQ(ScreenshotImage::isTooLarge(pasteboard), !c.accepted) << c.width << "x" << c.height;
    }
}

TEST_F(ScreenshotImageTest, PastedDataDecodesWithinTheLimits) {
    const auto image = ScreenshotImage::decodeData(pngOf(3, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3);
    EXPECT_FALSE(ScreenshotImage::decodeData(pngHeader(3, 2)));
}

TEST_F(ScreenshotImageTest, WithoutBalancingThePreparedShotIsTheOriginalItself) {
    const auto image = solidImage(8, 8, {1, 2, 3, 255});
    const auto shot = PreparedShot::prepare(image, false);
    EXPECT_TRUE(shot.balanced.isSameObject(image));
    EXPECT_TRUE(shot.original.isSameObject(image));
}

}  // namespace
}  // namespace pelmora::testing
