#include "render/QuietSample.h"

#include <gtest/gtest.h>

#include "render/BalanceEdges.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using namespace pelmora::testing;
using platform::Image;
using platform::Pixel8;

// A soft wallpaper: red drifts with the row and green with the column, too far over a
// line for a flat border, slowly enough to be smooth.
Pixel8 wallpaper(int x, int y, int width, int height) {
    return {std::uint8_t(100 + 40 * y / height), std::uint8_t(120 + 20 * x / width), 160, 255};
}

// Busy content between `left` and `right` columns and `top` and `bottom` rows, on wallpaper.
Image onWallpaper(int width, int height, int left, int top, int right, int bottom) {
    return makeImage(width, height, [=](int x, int y) {
        return inside(x, y, left, top, right, bottom) ? noise(x, y)
                                                      : wallpaper(x, y, width, height);
    });
}

QuietSample sampleOf(const Image& image) {
    return *QuietSample::make(image, image.width(), image.height());
}

TEST(QuietSample, TrimsTheWiderSmoothSideByTheDifferenceOfTheExtents) {
    // Bands of 60 columns on the left and 20 on the right, 40 rows above and below.
    const QuietSample sample = sampleOf(onWallpaper(512, 300, 60, 40, 492, 260));
    EXPECT_EQ(sample.radius(), 12);
    EXPECT_EQ(sample.trims(), (EdgeCounts{40, 0, 0, 0}));
}

TEST(QuietSample, TrimsNothingOnAnAxisWithoutTwoConfirmedBands) {
    struct Case { const char* name; Image image; };
    const Case cases[] = {
        // Left and right bands, but content reaches the top and bottom.
        {"no band across", onWallpaper(512, 300, 60, 0, 492, 300)},
        // A band on the left only of the horizontal axis.
        {"one side", onWallpaper(512, 300, 60, 40, 512, 260)},
        // One colour everywhere: both extents are the whole width.
        {"uniform", solidImage(300, 200, {90, 90, 200, 255})},
        {"busy", makeImage(300, 200, noise)},
    };
    for (const auto& c : cases) EXPECT_EQ(sampleOf(c.image).trims(), EdgeCounts{}) << c.name;
}

TEST(QuietSample, ExtendsABandOnlyFromAStart) {
    const QuietSample flat = sampleOf(solidImage(50, 30, white));
    for (bool far : {false, true}) {
        EXPECT_EQ(flat.extendColumns(0, far, 12, 2), 0);
        EXPECT_EQ(flat.extendRows(0, far, 40, 0), 0);
        EXPECT_EQ(flat.extendColumns(3, far, 12, 2), 50);
        EXPECT_EQ(flat.extendRows(1, far, 40, 0), 30);
    }
    // A dark stripe at column 20 stops the close run two columns early (its box reaches
    // it), the single-pixel run right at it.
    const QuietSample striped = sampleOf(makeImage(50, 30, [](int x, int) {
        return x == 20 ? black : white;
    }));
    EXPECT_EQ(striped.extendColumns(5, false, 12, 2), 18);
    EXPECT_EQ(striped.extendColumns(5, false, 40, 0), 20);
    EXPECT_EQ(striped.extendColumns(5, true, 40, 0), 29);
}

TEST(QuietSample, RadiusFollowsTheLongerSide) {
    struct Case { int side, radius; };
    for (auto c : {Case{1, 4}, Case{159, 4}, Case{160, 4}, Case{200, 5}, Case{512, 12}}) {
        EXPECT_EQ(QuietSample::radiusFor(c.side), c.radius) << c.side;
    }
}

TEST(QuietSample, ShadeIsTheIntegerMeanOfItsBox) {
    const QuietSample sample = sampleOf(makeImage(4, 2, [](int x, int) {
        return x < 2 ? Pixel8{10, 20, 31, 255} : Pixel8{11, 0, 0, 255};
    }));
    EXPECT_EQ(sample.shade({0, 2, 0, 2}), (QuietSample::Shade{10, 20, 31}));
    EXPECT_EQ(sample.shade({1, 3, 0, 2}), (QuietSample::Shade{10, 10, 15}));
    EXPECT_EQ(sample.shade({2, 2, 0, 2}), (QuietSample::Shade{}));
    EXPECT_FALSE(QuietSample::make(solidImage(4, 2, white), 0, 2));
}

TEST(BalanceEdges, TrimsAQuietBorderToTheNarrowerSideWithoutPadding) {
    // 200 px of wallpaper on the left and 60 on the right: about 140 columns go.
    const Image source = onWallpaper(1000, 600, 200, 80, 940, 520);
    const Image result = balanceEdges(source);
    EXPECT_EQ(result.height(), 600);
    const int trimmed = 1000 - result.width();
    EXPECT_GE(trimmed, 130);
    EXPECT_LE(trimmed, 140);  // one analysis line is always held back
    for (auto [x, y] : {std::pair{0, 0}, {result.width() - 1, 300}, {400, 599}}) {
        EXPECT_EQ(result.pixel(x, y), source.pixel(x + trimmed, y)) << x << "," << y;
    }
    for (const Image& untouched : {onWallpaper(1000, 600, 200, 0, 940, 600),
                                   onWallpaper(1000, 600, 200, 80, 1000, 520)}) {
        EXPECT_TRUE(balanceEdges(untouched).isSameObject(untouched));
    }
}

}  // namespace
}  // namespace pelmora
