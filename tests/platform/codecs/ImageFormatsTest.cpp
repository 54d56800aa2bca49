// GIF, BMP and WebP through ImageIO: the pixels of each kind of file, the first frame of an
// animation, and files that are cut, lie in their headers, claim too much or are garbage.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <QColorSpace>
#include <QColorTransform>
#include <QImageReader>
#include <gtest/gtest.h>


#include "platform/codecs/ImageFormatMakers.h"
#include "platform/codecs/ImageIOErrorKind.h"
#include "platform/codecs/ImageIO.h"
#include "platform/image/ColorSpace.h"
#include "support/AllocationWatch.h"
#include "support/ResidentPeakWatch.h"

namespace pelmora::platform {
namespace {

using namespace testing;
using pelmora::testing::AllocationWatch;
using pelmora::testing::ResidentPeakWatch;
using Kind = ImageIOError::Kind;
using Span = std::span<const std::uint8_t>;
using PixelAt = std::function<Pixel8(int, int)>;

// All zeros, the same in straight and premultiplied form.
constexpr Pixel8 clear{0, 0, 0, 0};

// Scales each colour by alpha / 255 with rounding, as decoded pixels are stored; e.g. 200 at alpha
// 128 gives round(100.39) = 100.
Pixel8 premultiplied(Pixel8 p) {
    auto times = [&](std::uint8_t c) { return std::uint8_t(std::lround(c * p.a / 255.0)); };
    return {times(p.r), times(p.g), times(p.b), p.a};
}

// Straight colours with every kind of alpha: opaque, clear, and levels between.
Pixel8 translucent(int x, int y) {
    // Alpha rises by 37 for each step of x + 2y and is capped at 255 from step 7 on; it is 0 at
    // (0, 0).
    return {std::uint8_t(30 + x * 20), std::uint8_t(200 - y * 25), std::uint8_t((x * y * 13) % 256),
            std::uint8_t(std::min(255, (x + 2 * y) * 37))};
}
Pixel8 opaque(int x, int y) {
    Pixel8 p = translucent(x, y);
    p.a = 255;
    return p;
}

// Size and per-pixel alpha must match exactly. Colour is compared with the straight expectation
// premultiplied, and only the worst difference over the whole picture must stay within tolerance.
void expectPixels(const Image& image, int width, int height, const PixelAt& straight, int tolerance,
                  const std::string& name) {
    ASSERT_EQ(image.width(), width) << name;
    ASSERT_EQ(image.height(), height) << name;
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Expected values are premultiplied here, so every case can state straight colours.
            const Pixel8 got = image.pixel(x, y), want = premultiplied(straight(x, y));
            EXPECT_EQ(got.a, want.a) << name << " alpha at " << x << "," << y;
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
        }
    EXPECT_LE(worst, tolerance) << name;
}

const std::vector<GifColorType> fourColours{{0, 0, 0}, {255, 0, 0}, {0, 200, 0}, {20, 40, 250}};
Pixel8 colourOf(const std::vector<GifColorType>& table, int index) {
    const GifColorType& c = table[std::size_t(index)];
    return {c.Red, c.Green, c.Blue, 255};
}
// Indices 0 to 3 repeating on diagonals, so all four colours appear in every row of four pixels.
std::uint8_t checker(int x, int y) { return std::uint8_t((x + 2 * y) % 4); }

// The colours go either in the global table or, when local, only in the frame's own table, so both
// lookups are tested.
FormatBytes gifOfFour(bool interlaced, bool local, int transparent) {
    GifFrame frame{0, 0, 6, 11, interlaced, local ? fourColours : std::vector<GifColorType>{}, transparent, checker};
    return writeGif({6, 11, local ? std::vector<GifColorType>{} : fourColours, {frame}});
}
PixelAt gifPixels(int transparent) {
    return [transparent](int x, int y) {
        const int index = checker(x, y);
        return index == transparent ? clear : colourOf(fourColours, index);
    };
}

// Entries are stored blue, green, red, unused, so paletteColour reads them in reverse to get RGB.
const std::vector<std::array<std::uint8_t, 4>> bmpPalette{{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 200, 0, 0}, {250, 40, 20, 0}};
Pixel8 paletteColour(int index) {
    const auto& e = bmpPalette[std::size_t(index)];
    return {e[2], e[1], e[0], 255};
}

// A 5 x 3 picture in two run-length codings: bottom row first, each row ending in an
// end-of-line code, the last in end-of-bitmap.
const FormatBytes rle8Data{5, 1, 0, 0,          // bottom row: five of colour 1
                           2, 2, 3, 3, 0, 0,    // middle: two of 2, three of 3
                           0, 5, 0, 1, 2, 3, 1, 0,  // top: literal 0 1 2 3 1, padded
                           0, 0, 0, 1};
const FormatBytes rle4Data{5, 0x11, 0, 0,        // bottom: five of 1
                           5, 0x23, 0, 0,        // middle: 2 3 2 3 2
                           0, 5, 0x01, 0x23, 0x10, 0,  // top: literal 0 1 2 3 1, padded
                           0, 0, 0, 1};
// The palette index the RLE data encodes at (x, y), with y from the top: row 2 is the bottom row,
// stored first.
int rleIndex(int x, int y, bool fourBit) {
    if (y == 2) return 1;
    if (y == 1) return fourBit ? (x % 2 == 0 ? 2 : 3) : (x < 2 ? 2 : 3);
    return std::array{0, 1, 2, 3, 1}[std::size_t(x)];
}

// One decode case: expected format and size for properties, and the straight pixel function the
// decode must match within tolerance.
struct Still {
    std::string name;
    FormatBytes file;
    ImageFormat format;
    int width, height;
    PixelAt pixel;
    int tolerance = 0;
};

std::vector<Still> stills() {
    std::vector<Still> list;
    // Global table, transparent index, and interlaced with a local table: three ways a frame gets
    // its colours and alpha.
    list.push_back({"gif with the global colours", gifOfFour(false, false, -1), ImageFormat::gif, 6, 11, gifPixels(-1)});
    list.push_back({"gif with a transparent index", gifOfFour(false, false, 2), ImageFormat::gif, 6, 11, gifPixels(2)});
    list.push_back({"gif interlaced with its own colours", gifOfFour(true, true, 0), ImageFormat::gif, 6, 11, gifPixels(0)});
    // The canvas holds the screen and the first image together, however little the screen.
    const auto placed = [](int left, int top, int width, int height, int transparent = -1) {
        return [=](int x, int y) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            return inside ? gifPixels(transparent)(x - left, y - top) : clear;
        };
    };
    const GifFrame fourteenByTen{0, 0, 14, 10, false, {}, -1, checker};
    // A 0 x 0 screen gives a canvas the size of the image, 14 x 10.
    list.push_back({"gif of an empty screen", writeGif({0, 0, fourColours, {fourteenByTen}}), ImageFormat::gif, 14, 10,
                    placed(0, 0, 14, 10)});
    list.push_back({"gif of a screen smaller than its image", writeGif({9, 3, fourColours, {fourteenByTen}}), ImageFormat::gif,
                    14, 10, placed(0, 0, 14, 10)});
    const GifFrame pastTheScreen{3, 2, 6, 11, false, {}, -1, checker};
    // The canvas grows to hold both: 3 + 6 = 9 wide and 2 + 11 = 13 high, with the strips the
    // image leaves uncovered clear.
    list.push_back({"gif whose image reaches past its screen", writeGif({5, 4, fourColours, {pastTheScreen}}), ImageFormat::gif, 9, 13,
                    placed(3, 2, 6, 11)});
    const GifFrame beyondTheScreen{7, 6, 3, 2, true, {}, 1, checker};
    // At (7, 6) a 3 x 2 image needs a 10 x 8 canvas; this frame is interlaced and index 1 is
    // transparent.
    list.push_back({"gif whose image lies beyond its screen", writeGif({5, 4, fourColours, {beyondTheScreen}}), ImageFormat::gif, 10, 8,
                    placed(7, 6, 3, 2, 1)});

    // The height's sign picks the row order, and bmpRows writes the matching order.
    list.push_back({"bmp 24-bit bottom-up", writeBmp({40, 7, 5, 24, 0, {}, {}, bmpRows(7, 5, 24, false, opaque)}),
                    ImageFormat::bmp, 7, 5, opaque});
    list.push_back({"bmp 24-bit top-down", writeBmp({40, 7, -5, 24, 0, {}, {}, bmpRows(7, 5, 24, true, opaque)}),
                    ImageFormat::bmp, 7, 5, opaque});
    // Bit fields with an alpha mask under v5 and v4 headers keep alpha, so colour may differ by 1
    // from premultiplied rounding.
    list.push_back({"bmp 32-bit v5 bit fields with alpha",
                    writeBmp({124, 6, 4, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                              bmpRows(6, 4, 32, false, translucent)}),
                    ImageFormat::bmp, 6, 4, translucent, 1});
    list.push_back({"bmp 32-bit v4 plain with an alpha mask",
                    writeBmp({108, 6, -4, 32, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                              bmpRows(6, 4, 32, true, translucent)}),
                    ImageFormat::bmp, 6, 4, translucent, 1});
    // Without masks, the fourth byte of a v3 32-bit pixel is padding, so the translucent data must
    // decode as its straight colours made opaque.
    list.push_back({"bmp 32-bit v3 plain, whose fourth byte is no alpha",
                    writeBmp({40, 6, 4, 32, 0, {}, {}, bmpRows(6, 4, 32, false, translucent)}), ImageFormat::bmp, 6, 4,
                    opaque});
    // Plain 8-bit rows, bottom first, 5 indices each padded with 3 zero bytes to 8.
    FormatBytes indexed;
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 5; ++x) indexed.push_back(std::uint8_t(rleIndex(x, y, false)));
        indexed.resize(indexed.size() + 3, 0);
    }
    auto rlePixel = [](bool fourBit) { return [fourBit](int x, int y) { return paletteColour(rleIndex(x, y, fourBit)); }; };
    // The same picture stored plain and run-length coded in 8 and 4 bits; only the 4-bit middle
    // row alternates 2 and 3.
    list.push_back({"bmp 8-bit palette", writeBmp({40, 5, 3, 8, 0, {}, bmpPalette, indexed}), ImageFormat::bmp, 5, 3, rlePixel(false)});
    list.push_back({"bmp 8-bit run-length", writeBmp({40, 5, 3, 8, 1, {}, bmpPalette, rle8Data}), ImageFormat::bmp, 5, 3, rlePixel(false)});
    list.push_back({"bmp 4-bit run-length", writeBmp({40, 5, 3, 4, 2, {}, bmpPalette, rle4Data}), ImageFormat::bmp, 5, 3, rlePixel(true)});

    list.push_back({"webp lossless with alpha", writeWebp(9, 7, WebpKind::lossless, translucent), ImageFormat::webp, 9, 7, translucent, 1});
    const auto smooth = [](int x, int y) { return Pixel8{std::uint8_t(100 + 4 * x), std::uint8_t(120 + 3 * y), 90, 255}; };
    // Lossy cases allow 12 levels of colour error, while alpha must still match exactly.
    list.push_back({"webp lossy", writeWebp(16, 16, WebpKind::lossyOpaque, smooth), ImageFormat::webp, 16, 16, smooth, 12});
    const auto smoothTranslucent = [&](int x, int y) { Pixel8 p = smooth(x, y); p.a = std::uint8_t(x < 8 ? 255 : 128); return p; };
    list.push_back({"webp lossy with alpha", writeWebp(16, 16, WebpKind::lossy, smoothTranslucent), ImageFormat::webp, 16, 16,
                    smoothTranslucent, 12});
    return list;
}

// Each case must report its format and size, decode to its pixels, and give a thumbnail whose
// longer side is exactly the 3 asked for.
TEST(ImageFormats, EachKindOfFileDecodesToItsPixelsWithItsAlpha) {
    for (const Still& s : stills()) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.file.empty());
        EXPECT_EQ(ImageIO::properties(Span(s.file)), (ImageProperties{s.format, s.width, s.height}));
        expectPixels(ImageIO::decode(Span(s.file)), s.width, s.height, s.pixel, s.tolerance, s.name);
        const Image thumbnail = ImageIO::thumbnail(Span(s.file), 3);
        EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 3);
    }
}

TEST(ImageFormats, AnAnimationGivesItsFirstFrameOnATransparentCanvas) {
    // The first GIF frame covers only part of the screen; the second would cover it all.
    GifFrame first{2, 1, 3, 2, false, {}, -1, [](int x, int) { return std::uint8_t(1 + x); }};
    GifFrame second{0, 0, 8, 5, false, {}, -1, [](int, int) { return std::uint8_t(0); }};
    const FormatBytes gif = writeGif({8, 5, fourColours, {first, second}});
    // Only the first frame's 3 x 2 rectangle at (2, 1) is coloured, with colours 1 to 3 by column;
    // the second frame, which would paint the whole screen with colour 0, must not show.
    expectPixels(ImageIO::decode(Span(gif)), 8, 5, [](int x, int y) {
        const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
        return inside ? colourOf(fourColours, 1 + x - 2) : clear;
    }, 0, "gif");

    const PixelAt firstFrame = translucent;
    const PixelAt secondFrame = [](int, int) { return Pixel8{0, 0, 255, 255}; };
    const FormatBytes webp = writeAnimatedWebp(7, 6, {firstFrame, secondFrame});
    ASSERT_FALSE(webp.empty());
    EXPECT_EQ(ImageIO::properties(Span(webp)), (ImageProperties{ImageFormat::webp, 7, 6}));
    // The WebP animation must likewise give its first frame, alpha included, within one level.
    expectPixels(ImageIO::decode(Span(webp)), 7, 6, firstFrame, 1, "webp");
}

TEST(ImageFormats, AWebpProfileIsConvertedToSRGBInAStillAndInAnAnimation) {
    // A Display P3 profile is attached to samples of (200, 60, 30); the decode must match Qt's own
    // transform of that colour to sRGB within one level.
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QByteArray icc = p3.iccProfile();
    const FormatBytes profile(icc.begin(), icc.end());
    const QColor expected = p3.transformationToColorSpace(sRGBColorSpace()).map(QColor(200, 60, 30));
    const PixelAt colour = [](int, int) { return Pixel8{200, 60, 30, 255}; };
    struct Case { const char* name; FormatBytes file; };
    const Case cases[] = {
        {"still", withIccProfile(writeWebp(4, 3, WebpKind::lossless, colour), profile)},
        {"animation", withIccProfile(writeAnimatedWebp(4, 3, {colour, opaque}), profile)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        const Pixel8 p = ImageIO::decode(Span(c.file)).pixel(2, 1);
        EXPECT_NEAR(p.r, expected.red(), 1) << c.name;
        EXPECT_NEAR(p.g, expected.green(), 1) << c.name;
        EXPECT_NEAR(p.b, expected.blue(), 1) << c.name;
        EXPECT_GT(std::abs(p.r - 200) + std::abs(p.g - 60), 10) << c.name;  // really converted
    }
}

// Qt refuses to take more than its allocation limit for a bitmap of its own; a BMP is read
// into one of ours, so only our limits count.
TEST(ImageFormats, ABmpIsReadIntoOurOwnBitmapWhateverQtWouldTake) {
    // Lowers Qt's reader limit to its minimum for this test and restores the saved value when the
    // guard leaves scope.
    struct LimitGuard {
        int saved = QImageReader::allocationLimit();
        LimitGuard() { QImageReader::setAllocationLimit(1); }
        ~LimitGuard() { QImageReader::setAllocationLimit(saved); }
    } lowLimit;
    const int w = 700, h = 500;  // more than a megabyte in every kind of bitmap but one bit a pixel
    FormatBytes indexed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) indexed.push_back(std::uint8_t((x + y) % 4));
    FormatBytes runs;
    // Each row is three runs, 255 of index 1, 255 of 2 and 190 of 3, making 700, then an
    // end-of-line code; the final pair ends the bitmap.
    for (int y = 0; y < h; ++y) runs.insert(runs.end(), {255, 1, 255, 2, 190, 3, 0, 0});
    runs.insert(runs.end(), {0, 1});
    struct Case { const char* name; FormatBytes file; };
    const Case cases[] = {
        {"24-bit", writeBmp({40, w, h, 24, 0, {}, {}, bmpRows(w, h, 24, false, opaque)})},
        {"32-bit with alpha", writeBmp({124, w, -h, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                                        bmpRows(w, h, 32, true, translucent)})},
        {"8-bit palette", writeBmp({40, w, h, 8, 0, {}, bmpPalette, indexed})},
        {"8-bit run-length", writeBmp({40, w, h, 8, 1, {}, bmpPalette, runs})},
    };
    for (const auto& c : cases) {
        // Only the size is checked: the decode must not fail under Qt's lowered limit.
        const Image image = ImageIO::decode(Span(c.file));
        EXPECT_EQ(image.width(), w) << c.name;
        EXPECT_EQ(image.height(), h) << c.name;
    }
}


// Keeps the first keep bytes; keep must not exceed the file's size.
FormatBytes cut(const FormatBytes& file, std::size_t keep) { return {file.begin(), file.begin() + std::ptrdiff_t(keep)}; }

TEST(ImageFormats, ACutFileIsRefusedAsDamaged) {
    const FormatBytes gif = gifOfFour(false, false, -1);
    const FormatBytes bmp = writeBmp({40, 7, 5, 24, 0, {}, {}, bmpRows(7, 5, 24, false, opaque)});
    const FormatBytes rle = writeBmp({40, 5, 3, 8, 1, {}, bmpPalette, rle8Data});
    const FormatBytes webp = writeWebp(9, 7, WebpKind::lossless, translucent);
    const FormatBytes lossy = writeWebp(16, 16, WebpKind::lossyOpaque, opaque);
    const FormatBytes animation = writeAnimatedWebp(7, 6, {translucent, opaque});
    struct Case { const char* name; FormatBytes file; };
    const Case cases[] = {
        {"gif in its screen", cut(gif, 8)},
        {"gif in its colour table", cut(gif, 16)},
        {"gif in its pixels", cut(gif, gif.size() - 6)},
        {"bmp in its header", cut(bmp, 30)},
        {"bmp one byte short", cut(bmp, bmp.size() - 1)},
        {"bmp run-length in its last row", cut(rle, rle.size() - 6)},
        {"webp in its header", cut(webp, 20)},
        {"webp in its data", cut(webp, webp.size() - 8)},
        {"lossy webp in its data", cut(lossy, lossy.size() / 2)},
        {"webp animation in its second frame", cut(animation, animation.size() - 10)},
    };
    for (const auto& c : cases) {
        // Wherever a cut lands, in a header, a table or the data, the decode must report it as
        // corrupt, not as another kind of error.
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.file)); }), Kind::corrupt) << c.name;
    }
}

struct GifPlace {
    std::uint16_t left, top, width, height;
};

// A GIF whose screen states one size and whose first image states a place and size, with
// the data of a single pixel.
FormatBytes gifImageOn(std::uint16_t screenWidth, std::uint16_t screenHeight, GifPlace image) {
    // The ',' byte starts an image descriptor; the fixed bytes after it hold a single pixel's data
    // and the ';' trailer.
    FormatBytes file = gifScreen(screenWidth, screenHeight);
    file.push_back(',');
    putLE(file, image.left, 2);
    putLE(file, image.top, 2);
    putLE(file, image.width, 2);
    putLE(file, image.height, 2);
    file.insert(file.end(), {0, 2, 2, 0x44, 0x01, 0, ';'});
    return file;
}

// On a 4 x 4 screen, the image may claim any size but holds only one pixel of data.
FormatBytes gifFirstImage(std::uint16_t width, std::uint16_t height) { return gifImageOn(4, 4, {0, 0, width, height}); }

// A lossless WebP header stating the given size (at most 16,384 a side), without pixels.
FormatBytes webpLosslessHeader(std::uint32_t width, std::uint32_t height) {
    FormatBytes file{'R', 'I', 'F', 'F'};
    // The RIFF size counts "WEBP", the 8-byte chunk header and the 5-byte payload.
    putLE(file, 4 + 8 + 5, 4);
    file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
    putLE(file, 5, 4);
    file.push_back(0x2F);
    // Width minus one fills the low 14 bits and height minus one starts at bit 14; e.g. 16384 x
    // 16384 packs 16383 | 16383 << 14.
    putLE(file, (width - 1) | (height - 1) << 14, 4);
    return file;
}

TEST(ImageFormats, AClaimBeyondTheLimitsIsRefusedAsTooLargeWithoutTakingMemory) {
    struct Case { const char* name; FormatBytes file; std::int64_t width, height; };
    // Each file claims a size past the limits, either directly or as the canvas its first image
    // needs; e.g. an image at x 12000 on a 12000-wide screen needs 12001 columns.
    const Case cases[] = {
        {"gif screen", gifScreen(32767, 32767), 32767, 32767},
        {"gif screen of one long side", gifScreen(16385, 1), 16385, 1},
        // The first image of a GIF is decoded whole, wherever it lies: it keeps to the limits
        // too, and so does the canvas holding it and the screen.
        {"gif image on a small screen", gifFirstImage(20000, 20000), 20000, 20000},
        {"gif screen and image that fit apart but not together", gifImageOn(12000, 10000, {12000, 0, 1, 1}), 12001, 10000},
        {"gif image far out on an empty screen", gifImageOn(0, 0, {16384, 0, 1, 1}), 16385, 1},
        {"bmp", writeBmp({40, 32767, 32767, 24, 0, {}, {}, FormatBytes(40, 7)}), 32767, 32767},
        {"bmp top-down", writeBmp({40, 16384, -7325, 32, 0, {}, {}, FormatBytes(40, 7)}), 16384, 7325},
        {"bmp with the old header", writeBmp({12, 32767, 32767, 24, 0, {}, {}, FormatBytes(40, 7)}), 32767, 32767},
        {"webp canvas", webpCanvas(32767, 32767, false), 32767, 32767},
        {"webp animation canvas", webpCanvas(32767, 32767, true), 32767, 32767},
        {"lossless webp", webpLosslessHeader(16384, 16384), 16384, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file is under 100 bytes, so any large allocation could only come from believing
        // its header.
        ASSERT_LT(c.file.size(), 100u);
        const ImageProperties properties = ImageIO::properties(Span(c.file));
        EXPECT_EQ(properties.width, c.width);
        EXPECT_EQ(properties.height, c.height);
        // properties reports the claimed size but flags it as beyond the limits, without decoding.
        EXPECT_FALSE(properties.withinLimits());
        const ResidentPeakWatch resident;
        AllocationWatch watch;
        // Decode and thumbnail must both refuse before allocating, keeping the largest recorded
        // allocation under 1 MiB and the resident rise under 16 MiB.
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.file)); }), Kind::tooLarge);
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::thumbnail(Span(c.file), 64); }), Kind::tooLarge);
        EXPECT_LT(watch.largest(), std::size_t(1) << 20);
        EXPECT_LT(resident.rise(), std::int64_t(16) << 20);
    }
}

TEST(ImageFormats, AHeaderThatLiesAboutItsDataIsRefusedWithoutTakingItsWord) {
    // A 9 x 7 VP8X header followed by the chunks of a 3 x 3 lossless file, after skipping that
    // file's 12-byte RIFF header.
    FormatBytes bigCanvas = webpCanvas(9, 7, false);
    const FormatBytes small = writeWebp(3, 3, WebpKind::lossless, opaque);
    bigCanvas.insert(bigCanvas.end(), small.begin() + 12, small.end());  // a 3 x 3 picture on a 9 x 7 canvas
    // Rewrites the little-endian RIFF size to cover everything after the first 8 bytes of the
    // joined file.
    for (int i = 0; i < 4; ++i) bigCanvas[4 + std::size_t(i)] = std::uint8_t((bigCanvas.size() - 8) >> (8 * i));
    struct Case { const char* name; FormatBytes file; };
    // E.g. 4,000 x 3,000 at 24 bits needs 36 MB of rows but holds 12,000 bytes, one row; the
    // run-length stream stops after its bottom row with no end code; 300 palette entries exceed
    // what 8 bits can index.
    const Case cases[] = {
        {"bmp stating 4,000 x 3,000 with a row of data", writeBmp({40, 4000, 3000, 24, 0, {}, {}, FormatBytes(12000, 9)})},
        {"bmp whose pixels start past its end", writeBmp({40, 2, 2, 24, 0, {}, {}, FormatBytes(16, 9), 5000})},
        {"bmp run-length stream that never ends", writeBmp({40, 5, 3, 8, 1, {}, bmpPalette, {5, 1, 0, 0}})},
        {"bmp palette of 300 colours", writeBmp({40, 2, 2, 8, 0, {}, std::vector<std::array<std::uint8_t, 4>>(300), FormatBytes(8, 0)})},
        {"gif image stating more rows than it holds", gifFirstImage(4, 4)},
        // Under a kilobyte, each stating a screen of 8,205 x 10,505 (345 MB of canvas).
        {"gif of a big screen cut in its first image's place", cut(gifImageOn(8205, 10505, {0, 0, 1, 1}), 23)},
        {"gif of a big screen whose small image is cut in its pixels", cut(gifImageOn(8205, 10505, {0, 0, 1, 1}), 30)},
        {"gif of a big screen whose image of that size holds one pixel", gifImageOn(8205, 10505, {0, 0, 8205, 10505})},
        {"webp canvas larger than its picture", bigCanvas},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResidentPeakWatch resident;
        AllocationWatch watch;
        // Every case must be corrupt, found without allocating what the header claims, within the
        // same memory bounds as the too-large cases.
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.file)); }), Kind::corrupt);
        EXPECT_LT(watch.largest(), std::size_t(1) << 20);
        EXPECT_LT(resident.rise(), std::int64_t(16) << 20);
    }
}

TEST(ImageFormats, GarbageBehindASignatureIsRefused) {
    FormatBytes noise;
    // 300 bytes of (i * 97 + 13) mod 256, so the bytes after each signature are the same on every
    // run.
    for (int i = 0; i < 300; ++i) noise.push_back(std::uint8_t(i * 97 + 13));
    auto after = [&](FormatBytes head) { head.insert(head.end(), noise.begin(), noise.end()); return head; };
    struct Case { const char* name; FormatBytes file; Kind kind; };
    // Unknown headers, bit depths and compressions must be unsupported, while damaged data after a
    // known signature must be corrupt.
    const Case cases[] = {
        {"gif", after({'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0}), Kind::corrupt},
        {"bmp with an unknown header", after({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 99, 0, 0, 0}), Kind::unsupported},
        {"bmp of 3 bits a pixel", writeBmp({40, 2, 2, 3, 0, {}, {}, FormatBytes(8, 0)}), Kind::unsupported},
        {"bmp with JPEG data", writeBmp({40, 2, 2, 24, 4, {}, {}, FormatBytes(16, 0)}), Kind::unsupported},
        {"webp", after({'R', 'I', 'F', 'F', 0, 1, 0, 0, 'W', 'E', 'B', 'P'}), Kind::corrupt},
        {"webp without its chunk", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, Kind::corrupt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::errorKindOf([&] { ImageIO::decode(Span(c.file)); }), c.kind) << c.name;
    }
}

}  // namespace
}  // namespace pelmora::platform
