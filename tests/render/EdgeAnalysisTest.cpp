/*
 * Tests the helpers that size a smaller 8-bit copy of a screenshot for analysis, map line counts
 * back to the source, refuse trims that leave too little, and cut rectangles out of an image.
 * analysisSize returns the copy's width, height and scale. sourceLines maps counts back by that
 * kind of scale. croppedImage and renderAnalysisCopy return an empty optional on bad input. Each
 * test builds its own synthetic images, so no state is shared between tests.
 */
#include "render/EdgeAnalysis.h"

#include <gtest/gtest.h>

#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using namespace pelmora::testing;
using platform::Image;
using platform::PixelDepth;
using platform::Rect;

// The long side shrinks to the cap and the short side is floored. For example, 16384 x 7324 at cap
// 1024 gives scale 1/16, and 7324 / 16 = 457.75 becomes 457.
TEST(AnalysisSize, ReducesTheLongSideToTheCapAndNeverEnlarges) {
    struct Case { int width, height, cap, expectedWidth, expectedHeight; double scale; };
    const Case cases[] = {
        {1, 1, 1024, 1, 1, 1.0},
        {1024, 10, 1024, 1024, 10, 1.0},
        {1000, 800, 1024, 1000, 800, 1.0},
        {2048, 1024, 1024, 1024, 512, 0.5},
        {16384, 7324, 1024, 1024, 457, 0.0625},
        {16384, 1, 512, 512, 1, 1.0 / 32},     // a one-pixel side never reaches zero
        {1, 16384, 1024, 1, 1024, 1.0 / 16},
        {7324, 16384, 512, 228, 512, 1.0 / 32},
    };
    for (const auto& c : cases) {
        const AnalysisSize size = analysisSize(c.width, c.height, c.cap);
        EXPECT_EQ(size, (AnalysisSize{c.expectedWidth, c.expectedHeight, c.scale}))
            << c.width << "x" << c.height << " cap " << c.cap;
    }
}

// Both sides can exceed the cap here, so the long side switches from height to width once side
// passes 10958.
TEST(AnalysisSize, StaysWithinTheCapForEveryLargeSide) {
    // Floating point may land the long side one pixel under its cap, never over it.
    for (int cap : {256, 512, 1024}) {
        for (int side = cap + 1; side <= 16384; side += 37) {
            const AnalysisSize size = analysisSize(side, 10958, cap);
            const int longest = std::max(size.width, size.height);
            EXPECT_LE(longest, cap) << side;
            EXPECT_GE(longest, cap - 1) << side;
            EXPECT_GE(std::min(size.width, size.height), 1);
        }
    }
}

// One analysis line is dropped, the rest are divided by the scale and floored, and zero or
// negative counts give 0. For example, 21 at 0.2 gives 20 / 0.2 = 100, and 1024 at 1/16 gives 1023
// x 16 = 16368.
TEST(SourceLines, GivesUpOneAnalysisLineAndMapsTheRestBack) {
    struct Case { int lines; double scale; int expected; };
    const Case cases[] = {
        {0, 1, 0}, {-3, 1, 0}, {1, 1, 0}, {2, 1, 1}, {101, 1, 100},
        {21, 0.2, 100}, {3, 0.3, 6},  // 2 / 0.3 = 6.67 floors to 6
        {1024, 0.0625, 16368},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sourceLines(c.lines, c.scale), c.expected) << c.lines << " at " << c.scale;
    }
    // Each side is mapped on its own, and a zero count stays zero.
    EXPECT_EQ(sourceLines(EdgeCounts{1, 2, 3, 0}, 1.0), (EdgeCounts{0, 1, 2, 0}));
}

// Leaving exactly a tenth is allowed: 45 + 45 of 100 keeps 10, while 46 keeps 9 and is refused.
// 7000 + 7000 of 16384 keeps 2384, above 1638.
TEST(LeavesTooLittle, RefusesTrimsThatKeepLessThanATenthOfEitherSide) {
    struct Case { EdgeCounts lines; int width, height; bool expected; };
    const Case cases[] = {
        {{0, 0, 0, 0}, 100, 100, false},
        {{45, 45, 0, 0}, 100, 100, false},   // exactly a tenth left
        {{45, 46, 0, 0}, 100, 100, true},
        {{0, 0, 80, 11}, 100, 100, true},
        {{99, 99, 99, 99}, 100, 100, true},  // a uniform image counts every line twice
        {{7000, 7000, 0, 0}, 16384, 7324, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leavesTooLittle(c.lines, c.width, c.height), c.expected)
            << c.lines.left << "," << c.lines.right << "," << c.lines.top << ","
            << c.lines.bottom;
    }
}

TEST(CroppedImage, KeepsThePixelsOfTheRectangleAtTheSourceDepth) {
    const Image source = makeImage(6, 5, [](int x, int y) {
        return platform::Pixel8{std::uint8_t(10 * x), std::uint8_t(10 * y), 7, 255};
    });
    const auto crop = croppedImage(source, Rect(2, 1, 3, 4));
    ASSERT_TRUE(crop);
    ASSERT_EQ(crop->width(), 3);
    ASSERT_EQ(crop->height(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(crop->pixel(x, y), source.pixel(x + 2, y + 1));
    }
    // Cutting a screenshot copies none of its pixels.
    EXPECT_EQ(crop->row(0), source.row(1) + 4 * 2);
    // The crop outlives the image it was cut from.
    std::optional<Image> inner;
    {
        const Image temporary = makeImage(4, 4, [](int x, int y) { return noise(x, y); });
        // Crops of crops add their origins, so inner (1, 0) is temporary (1 + 1 + 1, 1 + 1 + 0) =
        // (3, 2).
        inner = croppedImage(*croppedImage(temporary, Rect(1, 1, 3, 3)), Rect(1, 1, 2, 1));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->pixel(1, 0), noise(3, 2));
    }
    // This read happens after temporary has gone out of scope.
    EXPECT_EQ(inner->pixel(0, 0), noise(2, 2));

    const Image deep = makeDeepImage(4, 3, [](int x, int y) {
        return Pixel16{std::uint16_t(1000 * x + 1), std::uint16_t(y), 0, 65535};
    });
    const auto deepCrop = croppedImage(deep, Rect(1, 2, 3, 1));
    ASSERT_TRUE(deepCrop);
    EXPECT_EQ(deepCrop->depth(), PixelDepth::sixteen);
    // Crop (2, 0) is source (3, 2), so the red channel is 1000 x 3 + 1 = 3001.
    EXPECT_EQ(deepPixel(*deepCrop, 2, 0), (Pixel16{3001, 2, 0, 65535}));
}

// The cases are a rectangle partly outside, a negative origin, zero width, a fractional origin,
// and sizes too large or NaN.
TEST(CroppedImage, RefusesRectanglesOutsideOrNotWhole) {
    const Image source = solidImage(6, 5, white);
    for (const Rect& rect : {Rect(0, 0, 7, 5), Rect(-1, 0, 2, 2), Rect(5, 4, 2, 1),
                             Rect(0, 0, 0, 5), Rect(0.5, 0, 2, 2), Rect(0, 0, 2, 1e300),
                             Rect(0, 0, std::nan(""), 1)}) {
        EXPECT_FALSE(croppedImage(source, rect))
            << rect.minX() << "," << rect.minY() << " " << rect.width() << "x" << rect.height();
    }
    EXPECT_FALSE(croppedImage(Image(), Rect(0, 0, 1, 1)));
    // A rectangle covering the whole image gives back the same image object.
    EXPECT_TRUE(croppedImage(source, Rect(0, 0, 6, 5))->isSameObject(source));
}

TEST(RenderAnalysisCopy, AveragesDownToEightBitsAtTheRequestedSize) {
    // Two-pixel-wide stripes of black and white average to mid grey at half the size.
    const Image stripes = makeImage(64, 32, [](int x, int) { return x % 2 ? white : black; });
    // Neighbouring black and white columns average to about 128 at half size.
    const auto copy = renderAnalysisCopy(stripes, 32, 16);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width(), 32);
    EXPECT_EQ(copy->height(), 16);
    EXPECT_EQ(copy->depth(), PixelDepth::eight);
    const platform::Pixel8 p = copy->pixel(10, 5);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.a, 255);

    const Image deep = makeDeepImage(3, 3, [](int, int) { return Pixel16{257 * 9, 0, 0, 65535}; });
    const auto deepCopy = renderAnalysisCopy(deep, 3, 3);
    ASSERT_TRUE(deepCopy);
    EXPECT_EQ(deepCopy->depth(), PixelDepth::eight);
    // 257 x 9 at sixteen bits is 9 at eight bits, since 65535 / 255 = 257.
    EXPECT_EQ(deepCopy->pixel(1, 1), (platform::Pixel8{9, 0, 0, 255}));

    // A zero size or an empty source gives no copy.
    EXPECT_FALSE(renderAnalysisCopy(stripes, 0, 4));
    EXPECT_FALSE(renderAnalysisCopy(Image(), 4, 4));
}

}  // namespace
}  // namespace pelmora
