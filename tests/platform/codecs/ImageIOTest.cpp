/*
 * Checks ImageIO's readers and writers against files held in memory or written to a QTemporaryDir.
 * PNG and JPEG round trips compare pixels exactly, within a tolerance or by mean error, and PNGs
 * written here are also read back through libpng directly. Files built by the maker helpers cover
 * colour types, bit depths, ICC profiles, TIFF and EXIF orientations, alpha kinds and HEIF grids.
 * Further tests pin the size limits, refuse HEIF files whose coded pictures disagree with their
 * stated size, and check the typed error kinds for damaged data, missing paths, directories and
 * named pipes. Every test builds its own inputs and shares no state.
 */
#include "platform/codecs/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/image/ColorSpace.h"
#include "platform/codecs/ImageFileMakers.h"
#include "platform/codecs/ImageIOErrorKind.h"
#include "support/NamedPipe.h"

namespace pelmora::platform {
namespace {

using namespace testing;
using Kind = ImageIOError::Kind;
using Span = std::span<const std::uint8_t>;

// A picture with translucent and transparent parts: every alpha level, colour never above
// alpha (premultiplied).
Image translucentPicture(int width, int height) {
    // Colour is channel × alpha / 255, so it never exceeds alpha. For example, at (3, 2): alpha
    // 47, colour (1, 1, 23).
    return makeImage(width, height, [](int x, int y) {
        const auto a = std::uint8_t((x * 7 + y * 13) % 256);
        return Pixel8{std::uint8_t(a * ((x * 3) % 256) / 255), std::uint8_t(a * ((y * 5) % 256) / 255),
                      std::uint8_t(a / 2), a};
    });
}

// max(1, width - 1) keeps a 1-pixel-wide image from dividing by zero. In a 130-wide image, x = 129
// gives red 255. For the sizes used here, blue stays between 60 and 234.
Image opaqueGradient(int width, int height) {
    return makeImage(width, height, [&](int x, int y) {
        return Pixel8{std::uint8_t(255 * x / std::max(1, width - 1)), std::uint8_t(255 * y / std::max(1, height - 1)),
                      std::uint8_t(60 + (x + y) % 2400 / 12), 255};
    });
}

// Reports the largest difference in any channel, alpha included. A size mismatch returns from the
// helper before any pixel is read.
void expectSamePixels(const Image& a, const Image& b, int tolerance = 0) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel8 p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    EXPECT_LE(worst, tolerance);
}

// Straight RGBA of a PNG as libpng reads it, independent of our reader.
std::vector<std::uint8_t> readWithLibpng(const std::vector<std::uint8_t>& file, int* colorType) {
    // The simplified libpng API needs a zeroed png_image with its version set before the header is
    // read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    *colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
    // Asking for RGBA makes libpng expand every source kind to four straight (not premultiplied)
    // bytes per pixel, giving opaque files an alpha of 255.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A stride of 0 lets libpng use the packed row length. Any failure returns an empty vector,
    // which the caller's size check reports.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

TEST(ImageIO, PngRoundTripIsExactWithAndWithoutAlpha) {
    // 300 rows, so the encoder's bands meet inside the image.
    for (const Image& source : {translucentPicture(97, 300), opaqueGradient(130, 301)}) {
        const auto file = ImageIO::encodePNG(source);
        const auto properties = ImageIO::properties(Span(file));
        // Properties must report the encoded format and the source size.
        EXPECT_EQ(properties, (ImageProperties{ImageFormat::png, source.width(), source.height()}));
        const Image decoded = ImageIO::decode(Span(file));
        // A PNG from encodePNG reads back at eight bits.
        EXPECT_EQ(decoded.depth(), PixelDepth::eight);
        expectSamePixels(decoded, source);
    }
}

TEST(ImageIO, PngIsReadableByLibpngAndOpaqueImagesAreWrittenAsRGB) {
    // Big enough for the compressor to cut the data into several pieces.
    const Image opaque = opaqueGradient(1100, 1000);
    const Image translucent = translucentPicture(900, 1200);
    for (const Image* source : {&opaque, &translucent}) {
        int colorType = 0;
        // Goes around ImageIO's reader entirely, so the file must be valid for libpng as well.
        const auto pixels = readWithLibpng(ImageIO::encodePNG(*source), &colorType);
        ASSERT_EQ(pixels.size(), std::size_t(source->width()) * std::size_t(source->height()) * 4);
        // The opaque picture must be written without an alpha channel, as colour type 2.
        EXPECT_EQ(colorType, source == &opaque ? 2 : 6);
        for (int y = 0; y < source->height(); ++y)
            for (int x = 0; x < source->width(); ++x) {
                const Pixel8 p = source->pixel(x, y);
                // Offset of pixel (x, y) in libpng's packed RGBA buffer.
                const std::uint8_t* s = &pixels[(std::size_t(y) * std::size_t(source->width()) + std::size_t(x)) * 4];
                ASSERT_EQ(s[3], p.a);
                // The straight colour, premultiplied again, gives back the stored value.
                auto premultiply = [&](int c) { return (c * p.a + 127) / 255; };
                ASSERT_EQ(premultiply(s[0]), p.r) << x << "," << y;
                ASSERT_EQ(premultiply(s[1]), p.g);
                ASSERT_EQ(premultiply(s[2]), p.b);
            }
    }
}

// The 16-bit source is stored at eight bits: 0x8080 = 128 × 257 reads as 128, and 0x4040 reads as
// 64. A deep decode cannot bring back depth the file does not hold.
TEST(ImageIO, PngOfSixteenBitImageIsEightBit) {
    QImage deep(3, 2, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(0x8080, 0x4040, 0xFFFF, 0xFFFF));
    // Dereferences the conversion result without a check, so the conversion must succeed for this
    // format.
    const Image source = *Image::fromQImage(deep, PixelDepth::sixteen);
    const Image decoded = ImageIO::decode(Span(ImageIO::encodePNG(source)), PixelDepth::sixteen);
    EXPECT_EQ(decoded.depth(), PixelDepth::eight);
    EXPECT_EQ(decoded.pixel(2, 1), (Pixel8{128, 64, 255, 255}));
}

TEST(ImageIO, PngKindsReadThroughLibpng) {
    struct Case {
        const char* name;
        PngSpec spec;
        Pixel8 expected;  // pixel (1, 1)
    };
    // Only turns each lambda into a std::function so the aggregate initialiser takes it.
    auto rows = [](std::function<Bytes(int)> f) { return f; };
    const Case cases[] = {
        {"grey", {4, 3, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, {}, rows([](int) { return Bytes(4, 100); })},
         {100, 100, 100, 255}},
        {"grey with alpha",
         {4, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {}, rows([](int) { return Bytes{200, 128, 200, 128, 200, 128, 200, 128}; })},
         {100, 100, 100, 128}},
        {"palette with transparency",
         {4, 3, PNG_COLOR_TYPE_PALETTE, 8, false, {{255, 0, 0}, {0, 0, 255}}, {255, 0}, {},
          rows([](int y) { return y == 1 ? Bytes{0, 0, 0, 0} : Bytes{1, 1, 1, 1}; })},
         {255, 0, 0, 255}},
        {"interlaced RGB",
         {9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}, rows([](int y) {
              Bytes r;
              for (int x = 0; x < 9; ++x) r.insert(r.end(), {std::uint8_t(x * 10), std::uint8_t(y * 10), 7});
              return r;
          })},
         {10, 10, 7, 255}},
        {"16-bit RGBA",
         {2, 2, PNG_COLOR_TYPE_RGBA, 16, false, {}, {}, {}, rows([](int) {
              return Bytes{0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF};
          })},
         {255, 128, 0, 255}},
        {"1-bit grey", {8, 2, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}, rows([](int) { return Bytes{0b01010101}; })},
         {255, 255, 255, 255}},
    };
    // Pixel (1, 1) of each case, traced: grey alpha (200, 128) premultiplies to 100. Palette row 1
    // uses index 0, which is opaque red. The 16-bit sample 0x8000 rounds to 128. In the 1-bit row
    // 0b01010101, read from the most significant bit, pixel 1 is set, so it is white.
    for (const auto& c : cases) {
        const auto file = writePng(c.spec);
        const Image image = ImageIO::decode(Span(file));
        EXPECT_EQ(image.width(), c.spec.width) << c.name;
        EXPECT_EQ(image.pixel(1, 1), c.expected) << c.name;
    }
}

// Each file holds 16-bit RGB with the samples 0x1234, 0x5678 and 0x9ABC.
TEST(ImageIO, SixteenBitSourcesKeepTheirDepthOnlyWhenAsked) {
    PngSpec png{2, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, {},
                [](int) { return Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0, 0}; }};
    TiffSpec tiff{2, 1, 3, 16, 1, false, COMPRESSION_NONE, {}, [](int) {
                      const std::uint16_t s[6] = {0x1234, 0x5678, 0x9ABC, 0, 0, 0};
                      return Bytes(reinterpret_cast<const std::uint8_t*>(s), reinterpret_cast<const std::uint8_t*>(s) + 12);
                  }};
    for (const auto& file : {writePng(png), writeTiff(tiff)}) {
        const Image deep = ImageIO::decode(Span(file), PixelDepth::sixteen);
        ASSERT_EQ(deep.depth(), PixelDepth::sixteen);
        std::uint16_t first[4];
        // Reads the first pixel's four 16-bit channels. Without alpha in the file, alpha comes out
        // as 0xFFFF.
        std::memcpy(first, deep.row(0), sizeof first);
        EXPECT_EQ(first[0], 0x1234);
        EXPECT_EQ(first[1], 0x5678);
        EXPECT_EQ(first[2], 0x9ABC);
        EXPECT_EQ(first[3], 0xFFFF);
        const Image shallow = ImageIO::decode(Span(file));
        EXPECT_EQ(shallow.depth(), PixelDepth::eight);
        // The 8-bit decode keeps the high byte of each sample, so 0x1234 becomes 0x12.
        EXPECT_EQ(shallow.pixel(0, 0), (Pixel8{0x12, 0x56, 0x9A, 255}));
    }
}

TEST(ImageIO, EmbeddedProfileIsConvertedToSRGB) {
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QByteArray icc = p3.iccProfile();
    const Bytes profile(icc.begin(), icc.end());
    const Bytes colour = {200, 60, 30};
    // The expected colour is Qt's own Display P3 to sRGB conversion of the stored (200, 60, 30).
    const QColor expected = p3.transformationToColorSpace(sRGBColorSpace()).map(QColor(200, 60, 30));
    PngSpec png{2, 2, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, profile, [&](int) {
                    Bytes r = colour;
                    r.insert(r.end(), colour.begin(), colour.end());
                    return r;
                }};
    // Reuses the PNG's row function, so both files store identical 2-pixel rows.
    TiffSpec tiff{2, 2, 3, 8, 1, false, COMPRESSION_NONE, profile, png.row};
    JpegSpec jpeg{16, 16, 100, false, false, 0, [&](int) {
                      Bytes r;
                      for (int x = 0; x < 16; ++x) r.insert(r.end(), colour.begin(), colour.end());
                      return r;
                  }, profile};
    struct Case { const char* name; Bytes file; int tolerance; };
    // The lossless formats allow 1 level of rounding. JPEG allows 3.
    for (const auto& c : {Case{"png", writePng(png), 1}, Case{"tiff", writeTiff(tiff), 1}, Case{"jpeg", writeJpeg(jpeg), 3}}) {
        const Pixel8 p = ImageIO::decode(Span(c.file)).pixel(1, 1);
        EXPECT_NEAR(p.r, expected.red(), c.tolerance) << c.name;
        EXPECT_NEAR(p.g, expected.green(), c.tolerance) << c.name;
        EXPECT_NEAR(p.b, expected.blue(), c.tolerance) << c.name;
        // Checks that the result moved more than 10 levels away from the stored values, so a
        // reader that ignores the profile fails even if the expected colour were close.
        EXPECT_GT(std::abs(p.r - 200) + std::abs(p.g - 60), 10) << c.name;  // really converted
    }
}

// Mean absolute difference per colour channel, ignoring alpha. Both images must be the same size.
double meanError(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel8 p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(ImageIO, JpegRoundTripStaysWithinItsLossAcrossBands) {
    // Tall enough to be encoded in a dozen bands joined by restart markers, whose numbers
    // wrap after eight.
    const Image source = opaqueGradient(150, 1600);
    // properties must give the full 150 × 1600 size for a file written in bands.
    const auto file = ImageIO::encodeJPEG(source, ImageIO::outputJPEGQuality);
    EXPECT_EQ(ImageIO::properties(Span(file)), (ImageProperties{ImageFormat::jpeg, 150, 1600}));
    const Image decoded = ImageIO::decode(Span(file));
    ASSERT_EQ(decoded.width(), 150);
    ASSERT_EQ(decoded.height(), 1600);
    EXPECT_LT(meanError(decoded, source), 1.5);
    // Each pair sits on either side of a multiple of 128. 1152 = 9 × 128 comes after the restart
    // numbering has wrapped once.
    for (int y : {127, 128, 255, 256, 1151, 1152, 1599}) {  // rows next to band edges
        for (int x : {0, 75, 149}) {
            const Pixel8 p = decoded.pixel(x, y), q = source.pixel(x, y);
            EXPECT_NEAR(p.r, q.r, 6) << x << "," << y;
            EXPECT_NEAR(p.g, q.g, 6) << x << "," << y;
            EXPECT_NEAR(p.b, q.b, 6) << x << "," << y;
        }
    }
    // Lower quality, smaller file.
    EXPECT_LT(ImageIO::encodeJPEG(source, 0.5).size(), file.size());
}

// Left half fully transparent, right half premultiplied half-transparent red.
TEST(ImageIO, JpegFlattensTransparencyOntoWhite) {
    const Image source = makeImage(32, 32, [](int x, int) {
        if (x < 16) return Pixel8{0, 0, 0, 0};   // transparent
        return Pixel8{128, 0, 0, 128};             // half-transparent red
    });
    const Image decoded = ImageIO::decode(Span(ImageIO::encodeJPEG(source, 1.0)));
    const Pixel8 white = decoded.pixel(4, 16), pink = decoded.pixel(28, 16);
    EXPECT_GE(white.r, 253);
    EXPECT_GE(white.g, 253);
    EXPECT_GE(white.b, 253);
    EXPECT_EQ(white.a, 255);
    // Straight red at alpha 128/255 over white: red = 128 + 127 = 255 and green = blue = 0 + 127 =
    // 127.
    EXPECT_NEAR(pink.r, 255, 3);
    EXPECT_NEAR(pink.g, 127, 3);
    EXPECT_NEAR(pink.b, 127, 3);
}

TEST(ImageIO, JpegKindsDecode) {
    auto stripes = [](int y) {
        Bytes r;
        for (int x = 0; x < 16; ++x) r.insert(r.end(), {std::uint8_t(x < 8 ? 230 : 20), 120, std::uint8_t(y * 8)});
        return r;
    };
    JpegSpec progressive{16, 16, 95, true, false, 0, stripes};
    const Image p = ImageIO::decode(Span(writeJpeg(progressive)));
    EXPECT_NEAR(p.pixel(2, 8).r, 230, 6);
    EXPECT_NEAR(p.pixel(13, 8).r, 20, 6);
    // Adobe CMYK stores ink inverted: 255 is no ink.
    JpegSpec cmyk{16, 16, 95, false, true, 0, [](int) {
                      Bytes r;
                      for (int x = 0; x < 16; ++x) r.insert(r.end(), {255, 0, 255, 255});  // magenta ink only
                      return r;
                  }};
    // Each pixel is stored as (255, 0, 255, 255). Inverted, that is no cyan, full magenta, no
    // yellow and no black, which shows as (255, 0, 255).
    const Pixel8 m = ImageIO::decode(Span(writeJpeg(cmyk))).pixel(8, 8);
    EXPECT_NEAR(m.r, 255, 4);
    EXPECT_NEAR(m.g, 0, 4);
    EXPECT_NEAR(m.b, 255, 4);
}

// Pixel (x, y) of a 3 × 2 picture where every pixel differs.
Pixel8 tinyPixel(int x, int y) { return {std::uint8_t(40 + 60 * x), std::uint8_t(50 + 100 * y), 9, 255}; }

// Each case maps an upright position back to the stored 3 × 2 position. Orientations 5 to 8 swap
// width and height. For orientation 6, upright (0, 0) shows stored (0, 1), the bottom-left pixel,
// as a clockwise quarter turn would.
TEST(ImageIO, OrientationIsApplied) {
    // For each orientation, the stored pixel that shows at each place of the upright picture.
    struct Case {
        int orientation;
        int width, height;
        std::function<std::pair<int, int>(int, int)> stored;  // upright (x, y) -> stored (x, y)
    };
    const int w = 3, h = 2;
    const Case cases[] = {
        {1, 3, 2, [](int x, int y) { return std::pair{x, y}; }},
        {2, 3, 2, [&](int x, int y) { return std::pair{w - 1 - x, y}; }},
        {3, 3, 2, [&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; }},
        {4, 3, 2, [&](int x, int y) { return std::pair{x, h - 1 - y}; }},
        {5, 2, 3, [](int x, int y) { return std::pair{y, x}; }},
        {6, 2, 3, [&](int x, int y) { return std::pair{y, h - 1 - x}; }},
        {7, 2, 3, [&](int x, int y) { return std::pair{w - 1 - y, h - 1 - x}; }},
        {8, 2, 3, [&](int x, int y) { return std::pair{w - 1 - y, x}; }},
    };
    for (const auto& c : cases) {
        TiffSpec tiff{w, h, 3, 8, c.orientation, false, COMPRESSION_NONE, {}, [](int y) {
                          Bytes r;
                          for (int x = 0; x < 3; ++x) r.insert(r.end(), {tinyPixel(x, y).r, tinyPixel(x, y).g, 9});
                          return r;
                      }};
        const auto file = writeTiff(tiff);
        // Properties give the stored 3 × 2 size for every orientation, even where the decoded
        // image comes out 2 × 3.
        EXPECT_EQ(ImageIO::properties(Span(file)), (ImageProperties{ImageFormat::tiff, 3, 2})) << c.orientation;
        const Image image = ImageIO::decode(Span(file));
        ASSERT_EQ(image.width(), c.width) << c.orientation;
        ASSERT_EQ(image.height(), c.height) << c.orientation;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const auto [sx, sy] = c.stored(x, y);
                EXPECT_EQ(image.pixel(x, y), tinyPixel(sx, sy)) << "orientation " << c.orientation << " at " << x << "," << y;
            }
    }
    // JPEG's EXIF orientation 6: the stored left half (red) shows on top.
    JpegSpec jpeg{32, 16, 95, false, false, 6, [](int) {
                      Bytes r;
                      for (int x = 0; x < 32; ++x) r.insert(r.end(), {std::uint8_t(x < 16 ? 250 : 0), 0, std::uint8_t(x < 16 ? 0 : 250)});
                      return r;
                  }};
    // The stored 32 × 16 picture comes out 16 × 32: red (the stored left half) on top, blue at the
    // bottom.
    const Image turned = ImageIO::decode(Span(writeJpeg(jpeg)));
    ASSERT_EQ(turned.width(), 16);
    ASSERT_EQ(turned.height(), 32);
    EXPECT_GT(turned.pixel(8, 4).r, 200);
    EXPECT_GT(turned.pixel(8, 28).b, 200);
}

TEST(ImageIO, TiffWithAlphaIsPremultiplied) {
    // Unassociated alpha must be premultiplied on reading, and associated alpha kept as stored.
    // Straight 200 at 128 gives 200 × 128 / 255 = 100.4, so both come to about (100, 50, 25).
    for (bool associated : {false, true}) {
        TiffSpec tiff{2, 2, 4, 8, 1, associated, COMPRESSION_LZW, {}, [&](int) {
                          // Straight (200, 100, 50) at alpha 128, or its premultiplied form.
                          return associated ? Bytes{100, 50, 25, 128, 100, 50, 25, 128} : Bytes{200, 100, 50, 128, 200, 100, 50, 128};
                      }};
        const Pixel8 p = ImageIO::decode(Span(writeTiff(tiff))).pixel(1, 1);
        EXPECT_NEAR(p.r, 100, 1) << associated;
        EXPECT_NEAR(p.g, 50, 1) << associated;
        EXPECT_NEAR(p.b, 25, 1) << associated;
        EXPECT_EQ(p.a, 128) << associated;
    }
}

TEST(ImageIO, HeifDecodesWithinItsLoss) {
    auto pixel = [](int x, int y) { return Pixel8{std::uint8_t(x * 4), std::uint8_t(y * 4), 128, 255}; };
    const auto file = writeHeif(64, 48, false, pixel);
    // writeHeif gives an empty file when no encoder is available, and the test then stops here.
    ASSERT_FALSE(file.empty()) << "libheif has no HEVC encoder";
    EXPECT_EQ(ImageIO::properties(Span(file)), (ImageProperties{ImageFormat::heif, 64, 48}));
    const Image image = ImageIO::decode(Span(file));
    EXPECT_LT(meanError(image, makeImage(64, 48, pixel)), 3.0);
    EXPECT_EQ(image.pixel(10, 10).a, 255);

    const auto withAlpha = writeHeif(32, 32, true, [](int x, int) {
        return x < 16 ? Pixel8{0, 0, 255, 255} : Pixel8{0, 0, 255, 0};
    });
    const Image translucent = ImageIO::decode(Span(withAlpha));
    EXPECT_GT(translucent.pixel(4, 16).a, 240);
    EXPECT_LT(translucent.pixel(28, 16).a, 15);
    // In premultiplied form, no channel can exceed alpha.
    EXPECT_LE(translucent.pixel(28, 16).b, translucent.pixel(28, 16).a);  // premultiplied
}

TEST(ImageIO, ThumbnailFitsTheLongerSideAndNeverEnlarges) {
    const Image wide = opaqueGradient(800, 400);
    auto jpegOfWide = [&] {
        return writeJpeg({800, 400, 95, false, false, 0, [&](int y) {
                              Bytes r;
                              for (int x = 0; x < 800; ++x) r.insert(r.end(), {wide.pixel(x, y).r, wide.pixel(x, y).g, wide.pixel(x, y).b});
                              return r;
                          }});
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int maximum, width, height;
    };
    const auto png = ImageIO::encodePNG(wide);
    const auto jpeg = jpegOfWide();
    // The 800 × 400 source fits within `maximum` along its longer side. 100 gives 100 × 50. 3
    // gives 3 × 2, the 1.5 being rounded up. 1 gives 1 × 1. 5000 leaves 800 × 400 because a
    // thumbnail is never enlarged.
    const Case cases[] = {
        {"png", png, 100, 100, 50},   {"jpeg scaled in DCT", jpeg, 100, 100, 50},
        {"jpeg, 3 pixels", jpeg, 3, 3, 2}, {"jpeg one pixel", jpeg, 1, 1, 1},
        {"jpeg not enlarged", jpeg, 5000, 800, 400}, {"png exact", png, 800, 800, 400},
    };
    for (const auto& c : cases) {
        const Image t = ImageIO::thumbnail(Span(c.file), c.maximum);
        EXPECT_EQ(t.width(), c.width) << c.name;
        EXPECT_EQ(t.height(), c.height) << c.name;
        // The centre keeps the colour of the centre of the picture.
        const Pixel8 centre = t.pixel(t.width() / 2, t.height() / 2), expected = wide.pixel(400, 200);
        // The centre colour is compared only for thumbnails of at least 100 pixels.
        if (c.maximum >= 100) {
            EXPECT_NEAR(centre.r, expected.r, 6) << c.name;
        }
    }
    // Upright: a picture stored on its side comes out standing.
    const Image standing = ImageIO::thumbnail(Span(writeJpeg({64, 32, 95, false, false, 6, [](int) { return Bytes(64 * 3, 128); }})), 16);
    EXPECT_EQ(standing.width(), 8);
    EXPECT_EQ(standing.height(), 16);
}

// An 8-byte signature, then an IHDR chunk: length 13, type, big-endian width and height, bit depth
// 8 and colour type 6. The last four zero bytes fill the checksum slot.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
    // A PNG whose header claims the size; no pixel data follows.
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) file.push_back(std::uint8_t(v >> s));
    file.insert(file.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return file;
}

TEST(ImageIO, SizeLimits) {
    struct Case { std::int64_t w, h; bool allowed; };
    // The cases are consistent with at most 16,384 pixels per side and 120,000,000 pixels in all.
    // 16384 × 7324 = 119,996,416 passes, while 16384 × 7325 = 120,012,800 fails. 10954² =
    // 119,990,116 passes, while 10955² = 120,012,025 fails. A zero side is refused.
    for (auto c : {Case{1, 1, true}, Case{16384, 7324, true}, Case{16384, 7325, false}, Case{16385, 1, false},
                   Case{0, 5, false}, Case{5, 0, false}, Case{10954, 10954, true}, Case{10955, 10955, false}}) {
        EXPECT_EQ(ImageSizeLimits::allow(c.w, c.h), c.allowed) << c.w << "x" << c.h;
    }
    // Oversized headers are refused before any pixel memory is taken; properties still
    // report the size.
    const auto huge = pngHeader(16384, 7325);
    EXPECT_EQ(ImageIO::properties(Span(huge)), (ImageProperties{ImageFormat::png, 16384, 7325}));
    EXPECT_FALSE(ImageIO::properties(Span(huge)).withinLimits());
    JpegSpec wide{20000, 8, 50, false, false, 0, [](int) { return Bytes(20000 * 3, 0); }};
    TiffSpec tall{1, 16385, 3, 8, 1, false, COMPRESSION_LZW, {}, [](int) { return Bytes(3, 0); }};
    // Too many pixels, too wide a header, a JPEG 20,000 pixels wide and a TIFF 16,385 rows tall.
    // Each must fail as tooLarge, with a message naming the 16,384 limit.
    for (const auto& file : {huge, pngHeader(70000, 1), writeJpeg(wide), writeTiff(tall)}) {
        try {
            ImageIO::decode(Span(file));
            ADD_FAILURE() << "decoded an oversized image";
        } catch (const ImageIOError& e) {
            EXPECT_EQ(e.kind(), Kind::tooLarge) << e.what();
            EXPECT_NE(std::string(e.what()).find("16,384"), std::string::npos);
        }
        EXPECT_THROW(ImageIO::thumbnail(Span(file), 64), ImageIOError);
    }
}

// A HEIF whose image-size properties claim `width` pixels across. 64 pixels square, so
// the encoder needs no cropping.
std::vector<std::uint8_t> heifClaimingWidth(std::uint32_t width) {
    // Sides of 64 on both axes, so the only size to change is the one written below.
    auto file = writeHeif(64, 64, false, [](int, int) { return Pixel8{9, 9, 9, 255}; });
    const char ispe[] = "ispe";
    bool found = false;
    // Rewrites every ispe box found. After the 4-byte type come 4 bytes of version and flags, then
    // the 32-bit big-endian width.
    for (auto at = file.begin(); (at = std::search(at, file.end(), ispe, ispe + 4)) != file.end(); ++at) {
        const auto field = std::size_t(at - file.begin()) + 8;  // after the type and version
        for (int i = 0; i < 4; ++i) file[field + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
        found = true;
    }
    // An empty result means no ispe box was found, and the caller's ASSERT then stops the test.
    return found ? file : std::vector<std::uint8_t>{};
}

TEST(ImageIO, OversizedHeifIsReportedAndRefused) {
    const auto file = heifClaimingWidth(20000);
    ASSERT_FALSE(file.empty());
    // Properties report the claimed width, while decode refuses the file as too large.
    EXPECT_EQ(ImageIO::properties(Span(file)), (ImageProperties{ImageFormat::heif, 20000, 64}));
    try {
        ImageIO::decode(Span(file));
        ADD_FAILURE() << "decoded an oversized image";
    } catch (const ImageIOError& e) {
        EXPECT_EQ(e.kind(), Kind::tooLarge) << e.what();
    }
}


Bytes grayHeif(int side) {
    return writeHeif(side, side, false, [](int x, int y) { return Pixel8{std::uint8_t(x), std::uint8_t(y), 90, 255}; });
}

TEST(ImageIO, AHeifGridOfFittingTilesDecodes) {
    const auto tile = grayHeif(256);
    ASSERT_FALSE(tile.empty()) << "libheif has no HEVC encoder";
    // A grid of one 256-pixel tile that states 250 × 240 must decode at the stated size.
    const auto grid = heifGridOfOne(tile, {250, 240, 250, 240, 256, 256});
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(ImageIO::properties(Span(grid)), (ImageProperties{ImageFormat::heif, 250, 240}));
    const Image image = ImageIO::decode(Span(grid));
    EXPECT_EQ(image.width(), 250);
    EXPECT_EQ(image.height(), 240);
}

// A file stating a small size while its pictures are coded large would cost the time and
// memory of the large pictures; it is refused before any is decoded, and its size is not
// reported as the small one.
TEST(ImageIO, HeifPicturesCodedLargerThanStatedAreRefused) {
    const auto single = grayHeif(256);
    ASSERT_FALSE(single.empty()) << "libheif has no HEVC encoder";
    struct Case { const char* name; Bytes file; };
    const Case cases[] = {
        {"an image stating 32 x 32", withStatedHeifSize(single, 32, 32)},
        {"a grid tile stating less than it codes", heifGridOfOne(single, {30, 30, 30, 30, 32, 32})},
        {"a grid tile larger than the grid", heifGridOfOne(single, {30, 30, 30, 30, 256, 256})},
        {"a grid larger than it states", heifGridOfOne(single, {250, 250, 30, 30, 256, 256})},
        {"a grid lacking tiles to fill it", heifGridOfOne(single, {600, 250, 600, 250, 256, 256})},
    };
    // Properties, decode and thumbnail must all refuse each case as corrupt instead of reporting
    // or decoding the coded size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::properties(Span(c.file)); }), Kind::corrupt);
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.file)); }), Kind::corrupt);
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::thumbnail(Span(c.file), 16); }), Kind::corrupt);
    }
}


TEST(ImageIO, BadDataGivesTypedErrors) {
    const auto png = ImageIO::encodePNG(opaqueGradient(40, 40));
    const auto jpeg = ImageIO::encodeJPEG(opaqueGradient(40, 40), 0.9);
    const auto tiff = writeTiff({40, 40, 3, 8, 1, false, COMPRESSION_NONE, {}, [](int) { return Bytes(120, 77); }});
    // `keep` must not exceed the file's size.
    auto cut = [](const std::vector<std::uint8_t>& f, std::size_t keep) { return std::vector<std::uint8_t>(f.begin(), f.begin() + std::ptrdiff_t(keep)); };
    auto flipped = png;
    flipped[png.size() / 2] ^= 0x40;  // inside the image data: its checksum no longer matches
    struct Case { const char* name; std::vector<std::uint8_t> data; Kind kind; };
    const Case cases[] = {
        {"empty", {}, Kind::corrupt},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, Kind::unsupported},
        {"gif ending after its screen", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, Kind::corrupt},
        {"an image format not read here", {'q', 'o', 'i', 'f', 0, 0, 0, 1, 0, 0, 0, 1, 4, 0}, Kind::unsupported},
        {"png cut in its data", cut(png, png.size() / 2), Kind::corrupt},
        {"png cut in its header", cut(png, 20), Kind::corrupt},
        {"png with a damaged byte", flipped, Kind::corrupt},
        {"jpeg cut in its data", cut(jpeg, jpeg.size() * 2 / 3), Kind::corrupt},
        {"jpeg cut in its header", cut(jpeg, 40), Kind::corrupt},
        {"tiff cut in its data", cut(tiff, tiff.size() / 2), Kind::corrupt},
        {"heif box only", {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0}, Kind::corrupt},
    };
    for (const auto& c : cases) {
        // errorKindOf also fails the test when decode throws nothing.
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.data)); }), c.kind) << c.name;
    }
    // Encoding a default-constructed Image fails with encodingFailed in both writers.
    EXPECT_EQ(testing::errorKindOf([] { ImageIO::encodePNG(Image()); }), Kind::encodingFailed);
    EXPECT_EQ(testing::errorKindOf([] { ImageIO::encodeJPEG(Image(), 0.9); }), Kind::encodingFailed);
}

TEST(ImageIO, FilesAreReadLikeTheirBytes) {
    QTemporaryDir dir;
    // The folder and everything in it are removed when `dir` is destroyed.
    const std::filesystem::path folder = dir.path().toStdString();
    const Image source = translucentPicture(50, 30);
    const auto png = ImageIO::encodePNG(source);
    {
        // The temporary stream is destroyed at the end of the statement, so the file is closed
        // before it is read.
        std::ofstream(folder / "shot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    EXPECT_EQ(ImageIO::properties(folder / "shot.png"), (ImageProperties{ImageFormat::png, 50, 30}));
    expectSamePixels(ImageIO::decode(folder / "shot.png"), source);
    // The 50 × 30 picture fitted to 10 is 10 pixels wide.
    EXPECT_EQ(ImageIO::thumbnail(folder / "shot.png", 10).width(), 10);

    // An uncompressed TIFF over a megabyte keeps its directory at the end.
    TiffSpec big{700, 600, 3, 8, 1, false, COMPRESSION_NONE, {}, [](int y) { return Bytes(2100, std::uint8_t(y)); }};
    const auto tiff = writeTiff(big);
    // 700 × 600 × 3 = 1,260,000 bytes of pixels, more than 1,048,576.
    ASSERT_GT(tiff.size(), std::size_t(1) << 20);
    {
        std::ofstream(folder / "big.tiff", std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), std::streamsize(tiff.size()));
    }
    EXPECT_EQ(ImageIO::properties(folder / "big.tiff"), (ImageProperties{ImageFormat::tiff, 700, 600}));

    EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(folder / "missing.png"); }), Kind::unreadableFile);
    EXPECT_EQ(testing::errorKindOf([&] { ImageIO::properties(folder / "missing.png"); }), Kind::unreadableFile);
    // A directory where a file is expected is also an unreadable file.
    EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(folder); }), Kind::unreadableFile);
}

// A named pipe where an image should be is refused at once instead of waited on.
TEST(ImageIO, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    QTemporaryDir dir;
    const std::filesystem::path pipe = std::filesystem::path(dir.path().toStdString()) / "shot.png";
    // Nothing ever opens the pipe for writing, so a read that waited would block.
    ASSERT_TRUE(testing_support::makeNamedPipe(pipe));
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"properties", [&] { ImageIO::properties(pipe); }},
        {"decode", [&] { ImageIO::decode(pipe); }},
        {"thumbnail", [&] { ImageIO::thumbnail(pipe, 64); }},
    };
    for (const auto& [name, read] : reads) {
        // Starts at a kind no read here should give, so a read that does not run its body leaves
        // the check failing.
        Kind kind = Kind::encodingFailed;
        // returnsWithoutAWriter must report true for the read to count as not having waited on the
        // pipe.
        EXPECT_TRUE(testing_support::returnsWithoutAWriter(pipe, [&] { kind = testing::errorKindOf(read); })) << name;
        EXPECT_EQ(kind, Kind::unreadableFile) << name;
    }
}

}  // namespace
}  // namespace pelmora::platform
