/*
 * Tests for the image types: an ImageBuffer is made with a size, starts fully transparent, and is
 * moved into freeze() to give an immutable Image, which can also come from a QImage. Copies of an
 * Image share one identity, and region() returns a view that shares its parent's pixels and stays
 * valid after the parent goes. Pixels come out as premultiplied RGBA in sRGB at 8 or 16 bits, and
 * 16-bit images can be reduced with toEightBit().
 */
#include "platform/image/Image.h"

#include <cstring>
#include <optional>

#include <QColorSpace>
#include <gtest/gtest.h>

#include "platform/image/ColorSpace.h"

namespace pelmora::platform {
namespace {

TEST(Image, BufferStartsTransparentAndFreezesIntoSharedPixels) {
    auto buffer = ImageBuffer::make(3, 2);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 3);
    EXPECT_EQ(buffer->height(), 2);
    // Rows are 4 bytes per pixel in RGBA order, so column 2 starts at byte 8: byte 8 is red and
    // byte 11 is alpha, which gives Pixel8{200, 0, 0, 255} below.
    buffer->row(1)[4 * 2 + 0] = 200;  // bottom row, right column
    buffer->row(1)[4 * 2 + 3] = 255;
    const Image image = std::move(*buffer).freeze();
    EXPECT_EQ(image.depth(), PixelDepth::eight);
    EXPECT_EQ(image.pixel(0, 0), (Pixel8{0, 0, 0, 0}));
    EXPECT_EQ(image.pixel(2, 1), (Pixel8{200, 0, 0, 255}));
    EXPECT_EQ(image.qImage().colorSpace(), sRGBColorSpace());
}

TEST(Image, RefusesSizesNoBitmapCanHave) {
    struct Case { int w, h; };
    // The cases are a zero width, a zero height, a negative width and a 2^30 by 2^30 area; the
    // last has far more pixels than an int can count.
    for (auto c : {Case{0, 1}, Case{1, 0}, Case{-5, 5}, Case{1 << 30, 1 << 30}}) {
        EXPECT_FALSE(ImageBuffer::make(c.w, c.h)) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(Image::fromQImage(QImage()));
}

TEST(Image, IdentityFollowsCopiesNotContents) {
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(Qt::red);
    const Image a = *Image::fromQImage(source);
    const Image copy = a;
    const Image lookalike = *Image::fromQImage(source);
    EXPECT_TRUE(a.isSameObject(copy));
    EXPECT_EQ(a.identity(), copy.identity());
    EXPECT_FALSE(a.isSameObject(lookalike));
    EXPECT_EQ(a.pixel(1, 1), lookalike.pixel(1, 1));
    EXPECT_FALSE(Image().isSameObject(a));
}

TEST(Image, RegionSharesThePixelsAndOutlivesItsSource) {
    for (const PixelDepth depth : {PixelDepth::eight, PixelDepth::sixteen}) {
        QImage source(5, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) source.setPixelColor(x, y, QColor(40 * x, 50 * y, 7, 255));
        std::optional<Image> region;
        const std::uint8_t* sourceRow = nullptr;
        {
            const Image image = *Image::fromQImage(source, depth);
            region = image.region(1, 2, 3, 2);
            ASSERT_TRUE(region);
            sourceRow = image.row(2);
            EXPECT_TRUE(image.region(0, 0, 5, 4)->isSameObject(image));
        }
        const int bytesPerPixel = depth == PixelDepth::eight ? 4 : 8;
        // The region starts at column 1 of source row 2, so its first row is that row plus one
        // pixel's bytes, 4 or 8 by depth. The pointer is read after the source Image is gone, so
        // the pixels must still be alive.
        EXPECT_EQ(region->row(0), sourceRow + bytesPerPixel);
        EXPECT_EQ(region->width(), 3);
        EXPECT_EQ(region->height(), 2);
        EXPECT_EQ(region->depth(), depth);
        // Region (0,0) is source (1,2), giving 40*1 and 50*2. Region (2,1) is source (3,3), giving
        // 120 and 150.
        EXPECT_EQ(region->pixel(0, 0), (Pixel8{40, 100, 7, 255}));
        EXPECT_EQ(region->pixel(2, 1), (Pixel8{120, 150, 7, 255}));
    }
}

TEST(Image, RegionOutsideTheImageIsNothing) {
    const Image image = (*ImageBuffer::make(4, 3)).freeze();
    struct Case { int x, y, w, h; };
    // Each case leaves the 4x3 image or is empty. For example, 3+2 > 4 and 2+2 > 3 reach past the
    // edge, and 1+4 > 4 overruns the width.
    for (auto c : {Case{-1, 0, 2, 2}, Case{0, -1, 2, 2}, Case{3, 0, 2, 1}, Case{0, 2, 1, 2},
                   Case{0, 0, 0, 1}, Case{0, 0, 1, 0}, Case{1, 1, 4, 1}}) {
        EXPECT_FALSE(image.region(c.x, c.y, c.w, c.h)) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_FALSE(Image().region(0, 0, 1, 1));
}

TEST(Image, ConvertsToPremultipliedRGBA) {
    QImage source(1, 1, QImage::Format_ARGB32);
    source.setPixelColor(0, 0, QColor(255, 128, 0, 128));
    const Image image = *Image::fromQImage(source);
    const Pixel8 p = image.pixel(0, 0);
    EXPECT_EQ(p.a, 128);
    // Premultiplied by alpha 128/255: red 255 becomes about 128 and green 128 about 64. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 64, 1);
    EXPECT_EQ(p.b, 0);
}

TEST(Image, KeepsSixteenBitsWhenAskedAndReducesOnRequest) {
    QImage source(2, 1, QImage::Format_RGBA64);
    source.setPixelColor(0, 0, QColor::fromRgba64(65535, 32768, 257, 65535));
    source.setPixelColor(1, 0, QColor::fromRgba64(0, 0, 0, 0));
    const Image deep = *Image::fromQImage(source, PixelDepth::sixteen);
    EXPECT_EQ(deep.depth(), PixelDepth::sixteen);
    EXPECT_EQ(deep.bytesPerLine() >= 16, true);
    const Image shallow = *deep.toEightBit();
    EXPECT_EQ(shallow.depth(), PixelDepth::eight);
    // Reducing divides each 16-bit channel by 257: 65535 gives 255, 32768 rounds to 128 and 257
    // gives 1.
    EXPECT_EQ(shallow.pixel(0, 0), (Pixel8{255, 128, 1, 255}));
    EXPECT_EQ(deep.pixel(0, 0), shallow.pixel(0, 0));
}

TEST(Image, ConvertsOtherColourSpacesToSRGB) {
    QImage source(1, 1, QImage::Format_ARGB32);
    source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    source.setPixelColor(0, 0, QColor(255, 0, 0));
    const Image image = *Image::fromQImage(source);
    EXPECT_EQ(image.qImage().colorSpace(), sRGBColorSpace());
    // Display P3 red lies outside sRGB: its green and blue go negative and clip to zero,
    // and red clips to full.
    const Pixel8 p = image.pixel(0, 0);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.a, 255);
    EXPECT_LE(p.g, 1);
}

TEST(Image, RecycledBitmapsStillStartTransparent) {
    for (int round = 0; round < 3; ++round) {
        auto buffer = ImageBuffer::make(700, 500);
        ASSERT_TRUE(buffer);
        for (int y = 0; y < buffer->height(); ++y) {
            const std::uint8_t* row = buffer->row(y);
            for (int i = 0; i < 4 * buffer->width(); ++i) ASSERT_EQ(row[i], 0) << round;
        }
        // The memset dirties every byte, row padding included. The next round then checks that a
        // block the store hands back is cleared to transparent again.
        std::memset(buffer->row(0), 0xFF, std::size_t(buffer->bytesPerLine()) * 500);
        Image frozen = std::move(*buffer).freeze();
        Image copy = frozen;  // the block returns only when the last copy goes
        EXPECT_EQ(copy.pixel(699, 499).a, 255);
    }
}

}  // namespace
}  // namespace pelmora::platform
