#include "platform/graphics/Font.h"

#include <fstream>
#include <thread>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "support/NamedPipe.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

// Font files are read only when they are regular files, so that a named pipe where a font
// should be leaves the font unloaded instead of hanging the application.
TEST(Font, FontFilesAreReadOnlyWhenTheyAreRegularFiles) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::copy_file(font, root / "copy.ttf");
    std::filesystem::create_directory(root / "folder.ttf");
    ASSERT_TRUE(makeNamedPipe(root / "pipe.ttf"));

    EXPECT_EQ(readFontFile(root / "copy.ttf").size(), qsizetype(std::filesystem::file_size(font)));
    EXPECT_TRUE(readFontFile(root / "folder.ttf").isEmpty());
    EXPECT_TRUE(readFontFile(root / "missing.ttf").isEmpty());
    QByteArray fromPipe = "unread";
    EXPECT_TRUE(returnsWithoutAWriter(root / "pipe.ttf", [&] { fromPipe = readFontFile(root / "pipe.ttf"); }));
    EXPECT_TRUE(fromPipe.isEmpty());
}

TEST(Font, RefusesSizesThatAreNotPositiveAndFinite) {
    for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Font::userInterface(size)) << size;
}

TEST(Font, IsDejaVuSansAtTheExactFractionalSize) {
    const auto font = Font::userInterface(25.65);
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->pixelSize(), 25.65);
    // DejaVu Sans: ascent 1901 and descent 483 of 2048 units to the em.
    EXPECT_NEAR(font->ascent(), 25.65 * 1901 / 2048, 0.01);
    EXPECT_NEAR(font->descent(), 25.65 * 483 / 2048, 0.01);
}

TEST(Font, WidthsScaleWithTheFractionalSize) {
    const QString text = "Search or enter website name";
    const auto small = Font::userInterface(12.825), large = Font::userInterface(25.65);
    const auto whole = Font::userInterface(25);
    ASSERT_TRUE(small && large && whole);
    const double width = large->advanceWidth(text);
    EXPECT_GT(width, 25.65 * 10);
    EXPECT_NEAR(width / small->advanceWidth(text), 2, 1e-9);
    EXPECT_NEAR(width / whole->advanceWidth(text), 25.65 / 25, 1e-9);  // not rounded to a whole size
    EXPECT_NEAR(large->advanceWidth("ii"), 2 * large->advanceWidth("i"), 1e-9);
    EXPECT_EQ(large->advanceWidth(""), 0);
}

TEST(Font, GlyphBoundsHoldTheInkAboveAndBelowTheBaseline) {
    const auto font = Font::userInterface(20);
    ASSERT_TRUE(font);
    const Rect ink = font->glyphBounds("Hp");
    EXPECT_GT(ink.minX(), 0);                   // the H's side bearing
    EXPECT_LT(ink.maxX(), font->advanceWidth("Hp"));
    EXPECT_LT(ink.minY(), -2);                  // the p's descender
    EXPECT_GT(ink.minY(), -font->descent());
    EXPECT_NEAR(ink.maxY(), 20 * 1493 / 2048.0, 0.05);  // cap height of the H
    const Rect placed = font->path("Hp", {10, 30}).boundingBox();
    EXPECT_NEAR(placed.minX(), ink.minX() + 10, 1e-9);
    EXPECT_NEAR(placed.minY(), ink.minY() + 30, 1e-9);
    EXPECT_NEAR(placed.maxY(), ink.maxY() + 30, 1e-9);
}

TEST(Font, TextIsDrawnUpright) {
    // An "L" on the baseline: its stem rises on the left, its foot runs right along the bottom.
    const auto font = Font::userInterface(20);
    ASSERT_TRUE(font);
    GraphicsContext ctx = context(24, 24);
    ctx.fillPath(font->path("L", {4, 4}));
    const Image out = image(ctx);
    EXPECT_EQ(at(out, 6, 14).a, 255);   // stem, high up
    EXPECT_EQ(at(out, 13, 14).a, 0);    // right of the stem, high up
    EXPECT_EQ(at(out, 13, 4).a, 255);   // foot
    EXPECT_EQ(at(out, 6, 3).a, 0);      // below the baseline
    EXPECT_EQ(at(out, 6, 20).a, 0);     // above the cap height
}

TEST(Font, WorksOnRenderThreads) {
    double width = 0;
    std::thread worker([&] {
        if (const auto font = Font::userInterface(13.5)) width = font->advanceWidth("Search");
    });
    worker.join();
    EXPECT_NEAR(width, Font::userInterface(13.5)->advanceWidth("Search"), 1e-9);
}

}  // namespace
}  // namespace pelmora::platform
