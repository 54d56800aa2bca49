#include "render/BalanceEdges.h"

#include <gtest/gtest.h>

#include "render/Pixels.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using namespace pelmora::testing;
using platform::Image;
using platform::Pixel8;
using platform::PixelDepth;
using platform::Rect;

// A screenshot of busy content inside a margin of `border` pixels (left, right, top,
// bottom) of one colour.
Image bordered(int width, int height, EdgeCounts border, Pixel8 colour) {
    return makeImage(width, height, [=](int x, int y) {
        return inside(x, y, border.left, border.top, width - border.right,
                      height - border.bottom)
                   ? noise(x, y)
                   : colour;
    });
}

// Counts the lines of `colour` from each edge of `image`, along its middle row and column.
EdgeCounts marginOf(const Image& image, Pixel8 colour) {
    const int midX = image.width() / 2, midY = image.height() / 2;
    EdgeCounts margin;
    while (margin.left < image.width() && image.pixel(margin.left, midY) == colour) ++margin.left;
    while (margin.right < image.width() &&
           image.pixel(image.width() - 1 - margin.right, midY) == colour) {
        ++margin.right;
    }
    while (margin.top < image.height() && image.pixel(midX, margin.top) == colour) ++margin.top;
    while (margin.bottom < image.height() &&
           image.pixel(midX, image.height() - 1 - margin.bottom) == colour) {
        ++margin.bottom;
    }
    return margin;
}

TEST(BalanceEdges, LeavesImagesWithNothingToBalanceAsTheyAre) {
    const Image cases[] = {
        solidImage(7, 500, white),        // too narrow to analyse
        solidImage(1, 1, black),
        solidImage(640, 480, clear),      // fully transparent
        solidImage(1200, 700, {30, 60, 90, 255}),
        solidImage(8, 8, white),
        makeImage(300, 200, noise),       // busy to the edges
        // A white image holding a column of content narrower than a tenth of it.
        makeImage(1000, 400, [](int x, int y) { return x >= 475 && x < 525 ? noise(x, y) : white; }),
        // One-pixel borders all round: the line held back on each side keeps them.
        bordered(300, 200, {1, 1, 1, 1}, white),
        // Even margins already between 7% and 10% of the content.
        bordered(1000, 800, {60, 60, 60, 60}, white),
        // Extreme shapes at the intake limit, reduced to one analysis line across.
        solidImage(16384, 8, white),
        makeImage(8, 16384, noise),
    };
    for (const Image& image : cases) {
        EXPECT_TRUE(balanceEdges(image).isSameObject(image))
            << image.width() << "x" << image.height();
    }
}

TEST(BalanceEdges, TrimsTheWiderFlatBorderAndPadsEveryMarginEvenly) {
    // 100 white columns on the left, 20 white lines elsewhere: 80 columns are cut, then 38
    // lines of white are added all round to reach 7% of the content's mean side.
    const Image source = bordered(1000, 800, {100, 20, 20, 20}, white);
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (BalancePlan{Rect(80, 0, 920, 800), 38, 38, {1, 1, 1, 1}, false}));

    const Image result = balanceEdges(source);
    ASSERT_EQ(result.width(), 996);
    ASSERT_EQ(result.height(), 876);
    EXPECT_EQ(result.depth(), PixelDepth::eight);
    EXPECT_EQ(marginOf(result, white), (EdgeCounts{58, 58, 58, 58}));
    for (auto [x, y] : {std::pair{0, 0}, {995, 875}, {30, 500}, {500, 10}}) {
        EXPECT_EQ(result.pixel(x, y), white) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{100, 20}, {500, 400}, {979, 779}}) {
        EXPECT_EQ(result.pixel(x - 80 + 38, y + 38), source.pixel(x, y)) << x << "," << y;
    }
}

TEST(BalanceEdges, KeepsAWideEvenMarginAtTheUpperBound) {
    // 150 px all round is more than 10% of the content: each side comes down to that bound.
    const Image source = bordered(1000, 800, {150, 150, 150, 150}, {20, 40, 200, 255});
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    // Content 702 x 502 (149 lines counted per side): hi = round(0.1 x sqrt(702 x 502)) = 59.
    EXPECT_EQ(*plan, (BalancePlan{Rect(90, 90, 820, 620), 0, 0, {}, true}));
    const Image result = balanceEdges(source);
    EXPECT_EQ(result.width(), 820);
    EXPECT_EQ(marginOf(result, {20, 40, 200, 255}), (EdgeCounts{60, 60, 60, 60}));
}

TEST(BalanceEdges, MapsBordersFoundOnAReducedCopyBackToSourcePixels) {
    // At half size the left border is 200 analysis columns and the others 50: 398 and 98
    // source lines once one analysis line is held back. 98 lies between 7% and 10% of the
    // content, so the left is trimmed to it and nothing is padded.
    const Image source = bordered(2048, 1200, {400, 100, 100, 100}, {250, 250, 250, 255});
    ASSERT_EQ(analysisSize(source, uniformAnalysisCap).scale, 0.5);
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (BalancePlan{Rect(300, 0, 1748, 1200), 0, 0, {}, true}));
    const Image result = balanceEdges(source);
    EXPECT_EQ(marginOf(result, {250, 250, 250, 255}), (EdgeCounts{100, 100, 100, 100}));
}

TEST(BalanceEdges, BalancesAStripAtTheIntakeLimitFromAOneRowCopy) {
    // At 1/16 the copy is 1024 x 1; the clear margins are 187 and 62 analysis columns, 2976
    // and 976 source columns. The content is 12 rows high, so hi = round(0.1 x sqrt(12432 x
    // 12)) = 39 columns are kept of each: 63 source columns with the held-back line.
    const Image source = bordered(16384, 12, {3000, 1000, 0, 0}, clear);
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (BalancePlan{Rect(2937, 0, 12510, 12), 0, 0, {}, true}));
    const Image result = balanceEdges(source);
    EXPECT_EQ(marginOf(result, clear).left, 63);
    EXPECT_EQ(marginOf(result, clear).right, 63);
}

TEST(BalanceEdges, TrimsATransparentMarginWithoutPadding) {
    // Content runs to the top edge, so this is no window in a margin of its own: the wider
    // left margin is trimmed to the right one, the bottom one (no match above it) goes, and
    // nothing is added.
    const Image source = bordered(1000, 800, {100, 20, 0, 20}, clear);
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (BalancePlan{Rect(80, 0, 920, 781), 0, 0, {}, true}));
    const Image result = balanceEdges(source);
    EXPECT_EQ(result.width(), 920);
    EXPECT_EQ(result.height(), 781);
    EXPECT_EQ(result.pixel(300, 300), source.pixel(380, 300));
}

TEST(BalanceEdges, OnlyTrimsWhenTheCropsEdgesAreNotTheFill) {
    // Content runs to the right edge: no white there to pad with, so the left is trimmed to
    // the one white column held back and nothing is added.
    const Image source = bordered(1000, 800, {100, 0, 20, 20}, white);
    const auto plan = balancePlan(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (BalancePlan{Rect(99, 0, 901, 800), 0, 0, {}, true}));
    const Image result = balanceEdges(source);
    EXPECT_EQ(result.width(), 901);
    EXPECT_EQ(result.pixel(0, 400), white);
    EXPECT_EQ(result.pixel(1, 400), source.pixel(100, 400));
}

TEST(BalanceEdges, PadsADeepScreenshotAtSixteenBits) {
    // A deep grey margin and content whose levels eight bits cannot hold.
    const Pixel16 margin{257 * 200, 257 * 200, 257 * 200, 65535};
    const Image source = makeDeepImage(400, 300, [&](int x, int y) {
        if (!inside(x, y, 40, 8, 392, 292)) return margin;
        return Pixel16{std::uint16_t(0x1234 + x), std::uint16_t(0x0101 * (y % 7)), 3, 65535};
    });
    const Image result = balanceEdges(source);
    ASSERT_EQ(result.depth(), PixelDepth::sixteen);
    // Counted margins 39, 7, 7, 7: the left is cut to 7, and every side padded by 15 up to
    // round(0.07 x sqrt(354 x 286)) = 22.
    const int pad = 15;
    ASSERT_EQ(result.width(), 400 - 32 + 2 * pad);
    ASSERT_EQ(result.height(), 300 + 2 * pad);
    EXPECT_EQ(deepPixel(result, 0, 0), margin);
    EXPECT_EQ(deepPixel(result, 200, result.height() - 1), margin);
    EXPECT_EQ(deepPixel(result, 100 - 32 + pad, 50 + pad), deepPixel(source, 100, 50));
}

TEST(PaddedImage, DrawsTheCropOverTheFillAtEitherDepth) {
    // Half-transparent red over a blue fill shows both; clear pixels show the fill.
    const Image crop = makeImage(2, 1, [](int x, int) {
        return x == 0 ? Pixel8{128, 0, 0, 128} : clear;
    });
    const RGBAColor blue{0, 0, 1, 1};
    const auto padded = paddedImage(crop, 1, 2, blue, PixelDepth::eight);
    ASSERT_TRUE(padded);
    ASSERT_EQ(padded->width(), 4);
    ASSERT_EQ(padded->height(), 5);
    EXPECT_EQ(padded->pixel(0, 0), (Pixel8{0, 0, 255, 255}));
    EXPECT_EQ(padded->pixel(1, 2), (Pixel8{128, 0, 127, 255}));
    EXPECT_EQ(padded->pixel(2, 2), (Pixel8{0, 0, 255, 255}));
    EXPECT_EQ(padded->pixel(3, 4), (Pixel8{0, 0, 255, 255}));

    // A deep crop drawn into an eight-bit bitmap, as when no deep bitmap can be had.
    const Image deep = makeDeepImage(1, 1, [](int, int) { return Pixel16{0x8080, 0, 0, 0x8080}; });
    const auto reduced = paddedImage(deep, 1, 0, blue, PixelDepth::eight);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->depth(), PixelDepth::eight);
    EXPECT_EQ(reduced->pixel(1, 0), (Pixel8{128, 0, 127, 255}));
    const auto deepPadded = paddedImage(deep, 0, 1, blue, PixelDepth::sixteen);
    ASSERT_TRUE(deepPadded);
    EXPECT_EQ(deepPixel(*deepPadded, 0, 1), (Pixel16{0x8080, 0, 0x7f7f, 65535}));
    EXPECT_EQ(deepPixel(*deepPadded, 0, 0), (Pixel16{0, 0, 65535, 65535}));
}

TEST(Pixels, LooksThroughAThinOutlineToTheMarginBehindIt) {
    // A black outline round a 30 px white margin: every side counts 31 lines, white.
    const Image source = makeImage(1000, 800, [](int x, int y) {
        if (!inside(x, y, 1, 1, 999, 799)) return black;
        return inside(x, y, 31, 31, 969, 769) ? noise(x, y) : white;
    });
    const AnalysisSize size = analysisSize(source, uniformAnalysisCap);
    ASSERT_EQ(size.scale, 1.0);
    const auto pixels = Pixels::make(source, size);
    ASSERT_TRUE(pixels);
    const Pixels::Border border = pixels->findBorder();
    EXPECT_EQ(border, (Pixels::Border{{31, 31, 31, 31}, {255, 255, 255, 255}, false}));
    EXPECT_EQ(sourceLines(border.lines, size.scale), (EdgeCounts{30, 30, 30, 30}));
}

TEST(Pixels, ConfirmsOnlyBordersThatAnotherSideShares) {
    struct Case { const char* name; Image image; Pixels::Border expected; };
    const Case cases[] = {
        // A red stripe on the left and busy content everywhere else: no border.
        {"lone stripe",
         makeImage(400, 300, [](int x, int y) { return x < 10 ? Pixel8{255, 0, 0, 255} : noise(x, y); }),
         {{0, 0, 0, 0}, {0, 0, 0, 0}, true}},
        // Two red columns on the left, white on the other three: only the white sides count.
        {"two colours",
         makeImage(400, 300, [](int x, int y) {
             if (x < 2) return Pixel8{255, 0, 0, 255};
             return inside(x, y, 2, 20, 380, 280) ? noise(x, y) : white;
         }),
         {{0, 20, 20, 20}, {255, 255, 255, 255}, false}},
        // A white margin only on top and bottom: each confirms the other.
        {"one axis", bordered(400, 300, {0, 0, 12, 5}, white),
         {{0, 0, 12, 5}, {255, 255, 255, 255}, false}},
    };
    for (const auto& c : cases) {
        const auto pixels = Pixels::make(c.image, analysisSize(c.image, uniformAnalysisCap));
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->findBorder(), c.expected) << c.name;
    }
}

TEST(Pixels, WidensOnlyTheEmptySideOfAnAxisAgainstTheFill) {
    // The right margin is off-white (levels 235): too far from the white border to be
    // confirmed, close enough for the looser rescan.
    const Image source = makeImage(1000, 300, [](int x, int y) {
        if (x >= 995) return Pixel8{235, 235, 235, 255};
        return inside(x, y, 30, 10, 995, 290) ? noise(x, y) : white;
    });
    const auto pixels = Pixels::make(source, analysisSize(source, uniformAnalysisCap));
    ASSERT_TRUE(pixels);
    const Pixels::Border border = pixels->findBorder();
    EXPECT_EQ(border.lines, (EdgeCounts{30, 0, 10, 10}));
    EXPECT_EQ(pixels->widenBorder(border.lines, border.fill), (EdgeCounts{30, 5, 10, 10}));
    EXPECT_EQ(pixels->widenBorder({0, 0, 0, 0}, border.fill), (EdgeCounts{0, 0, 0, 0}));
}

TEST(Pixels, BordersMatchNeedsMostOfEachOuterLineInTheFill) {
    // White outer lines except the left column, which is white for 70% of its height.
    const Image image = makeImage(100, 100, [](int x, int y) {
        return x == 0 && y >= 70 ? black : white;
    });
    const auto pixels = Pixels::make(image, analysisSize(image, uniformAnalysisCap));
    ASSERT_TRUE(pixels);
    const Pixels::Pixel fill{255, 255, 255, 255};
    EXPECT_TRUE(pixels->bordersMatch(fill, false, true));
    EXPECT_FALSE(pixels->bordersMatch(fill, true, false));
    EXPECT_FALSE(pixels->bordersMatch({0, 0, 0, 255}, false, false));
}

}  // namespace
}  // namespace pelmora
