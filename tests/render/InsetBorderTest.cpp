#include "render/InsetBorder.h"

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/image/ImageCrop.h"
#include "render/EdgeMatch.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Pixel8;
using platform::testing_support::at;
using platform::testing_support::near;
using namespace pelmora::testing;

constexpr Pixel8 red{255, 0, 0, 255};
constexpr Pixel8 blue{0, 0, 255, 255};

// The surface of a shot with a border of `inset` pixels, no frame, one-pixel rim.
RenderLayout bordered(const Image& shot, double inset, double radius = 0, bool matches = false) {
    RenderLayout layout;
    layout.sourcePixelSize = {shot.width() + 2 * inset, shot.height() + 2 * inset};
    layout.insetWidth = inset;
    layout.insetColor = {0, 0, 1, 1};
    layout.insetMatchesEdge = matches;
    layout.cornerRadius = radius;
    layout.edgeWidth = 1;
    layout.frameSource = shot.size();
    return layout;
}

TEST(InsetBorder, NoWidthGivesTheShotItself) {
    const Image shot = solidImage(20, 10, red);
    for (bool matches : {false, true})
        for (double width : {0.0, -3.0})
            EXPECT_TRUE(drawInset(shot, bordered(shot, width, 0, matches)).isSameObject(shot));
}

TEST(InsetBorder, PlainBandIsInsetWidthOnEverySide) {
    const Image shot = solidImage(40, 30, red);
    const Image out = drawInset(shot, bordered(shot, 10));
    ASSERT_EQ(out.width(), 60);
    ASSERT_EQ(out.height(), 50);
    // Across the middle row and column: 10 pixels of border, the shot, 10 pixels of border.
    for (int x = 0; x < 60; ++x) EXPECT_EQ(at(out, x, 25), (x < 10 || x >= 50) ? blue : red) << "column " << x;
    for (int y = 0; y < 50; ++y) EXPECT_EQ(at(out, 30, y), (y < 10 || y >= 40) ? blue : red) << "row " << y;

    // A translucent border colour stays translucent.
    RenderLayout clear = bordered(shot, 4);
    clear.insetColor = {1, 1, 1, 0.5};
    EXPECT_TRUE(near(at(drawInset(shot, clear), 1, 20), {128, 128, 128, 128}, 1));
}

TEST(InsetBorder, ShotCornersFollowTheSurfaceRadiusLessTheBorder) {
    // Surface radius 24, border 10: the shot is clipped with radius 14.
    const Image shot = solidImage(40, 30, red);
    const Image out = drawInset(shot, bordered(shot, 10, 24));
    EXPECT_EQ(at(out, 10, 10), blue) << "the shot's corner is cut";
    EXPECT_EQ(at(out, 49, 39), blue);
    EXPECT_EQ(at(out, 24, 10), red) << "its edge beyond the corner is not";
    EXPECT_EQ(at(out, 0, 0), blue) << "the border itself keeps square corners";
    // A surface radius within the border leaves the shot square.
    EXPECT_EQ(at(drawInset(shot, bordered(shot, 10, 8)), 10, 10), red);
}

TEST(InsetBorder, MatchedFillContinuesAQuietEdge) {
    // Red rises 4 levels a row from the top; the edge is quiet, so the border repeats each
    // row's colour sideways and the outermost rows of the core (2 pixels in) up and down.
    const Image shot = makeImage(60, 40, [](int, int y) { return Pixel8{std::uint8_t(60 + 4 * y), 50, 150, 255}; });
    const Image out = drawInset(shot, bordered(shot, 12, 0, true));
    ASSERT_EQ(out.height(), 64);
    for (int row = 8; row < 32; ++row) {
        const Pixel8 edge = shot.pixel(0, row);
        const int yUp = 64 - 1 - (row + 12);
        EXPECT_TRUE(near(at(out, 3, yUp), edge, 2)) << "left of row " << row;
        EXPECT_TRUE(near(at(out, 80, yUp), edge, 2)) << "right of row " << row;
    }
    EXPECT_TRUE(near(at(out, 42, 63), shot.pixel(30, 2), 2)) << "above the top";
    EXPECT_TRUE(near(at(out, 42, 0), shot.pixel(30, 37), 2)) << "below the bottom";
}

TEST(InsetBorder, MatchedFillIsFlatForABusyEdge) {
    const Image shot = makeImage(60, 40, noise);
    const Image out = drawInset(shot, bordered(shot, 8, 0, true));
    // What the fill samples: the shot less its two outer pixels.
    const auto core = platform::croppedImage(shot, {2, 2, 56, 36});
    const auto sampled = EdgeMatch::sample(*core);
    ASSERT_TRUE(sampled);
    ASSERT_TRUE(sampled->irregular);
    const Pixel8 flat = platform::testing_support::premultiplied(sampled->color.red, sampled->color.green,
                                                                 sampled->color.blue, 1);
    for (auto [x, y] : {std::pair{0, 0}, {3, 30}, {75, 5}, {40, 55}})
        EXPECT_TRUE(near(at(out, x, y), flat, 1)) << x << ", " << y;
}

TEST(InsetBorder, MatchedFillFallsBackToTheColourWhenTheShotIsTooSmall) {
    // Sides of at most 2 x 2 pixels of margin leave no core to sample.
    const Image tiny = solidImage(4, 4, red);
    const Image out = drawInset(tiny, bordered(tiny, 5, 0, true));
    EXPECT_EQ(at(out, 0, 0), blue);
    EXPECT_EQ(at(out, 7, 7), red);
    // One pixel more and the edge colour carries the border.
    const Image small = solidImage(5, 5, red);
    EXPECT_TRUE(near(at(drawInset(small, bordered(small, 5, 0, true)), 0, 0), red, 1));
    // A wider rim widens the margin: at two pixels a side it is 4.
    const Image eight = solidImage(8, 8, red);
    RenderLayout wide = bordered(eight, 5, 0, true);
    wide.edgeWidth = 2;
    EXPECT_EQ(at(drawInset(eight, wide), 0, 0), blue);
}

}  // namespace
}  // namespace pelmora
