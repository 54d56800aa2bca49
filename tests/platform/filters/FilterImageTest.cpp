#include "platform/filters/FilterImage.h"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "platform/filters/FilterContext.h"
#include "FilterTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace pelmora::platform::testing;


TEST(FilterImage, BitmapKeepsItsOrientationAndIsTransparentOutside) {
    const Image source = quadrants(4, 4);
    // The image's top row (row 0) holds the largest y.
    EXPECT_EQ(source.pixel(0, 0), kBlue);
    const FilterImage image = FilterImage::fromImage(source);
    EXPECT_EQ(image.extent(), Rect(0, 0, 4, 4));
    EXPECT_FALSE(image.isInfinite());

    const Rendered same = render(image, {0, 0, 4, 4});
    EXPECT_TRUE(same.image.isSameObject(source)) << "the whole bitmap needs no copy";

    const Rendered wide = render(image, {-1, -2, 6, 7});
    EXPECT_EQ(wide.image.width(), 6);
    EXPECT_EQ(wide.image.height(), 7);
    EXPECT_EQ(wide.at(0, 0), kRed);
    EXPECT_EQ(wide.at(3, 0), kGreen);
    EXPECT_EQ(wide.at(0, 3), kBlue);
    EXPECT_EQ(wide.at(3, 3), kWhite);
    for (auto [x, y] : {std::pair{-1, 0}, {4, 2}, {2, -2}, {0, 4}}) EXPECT_EQ(wide.at(x, y), kClear) << x << "," << y;
}

TEST(FilterImage, RenderRoundsTheRectangleOutward) {
    const auto image = FilterImage::fromImage(quadrants(4, 4));
    const auto out = FilterContext::shared().render(image, {0.5, 1.2, 2.1, 1.5});
    ASSERT_TRUE(out);
    // Columns 0...2 and rows 1...2.
    EXPECT_EQ(out->width(), 3);
    EXPECT_EQ(out->height(), 2);
    EXPECT_EQ(out->pixel(0, 1), kRed);    // (0, 1)
    EXPECT_EQ(out->pixel(2, 0), kWhite);  // (2, 2)
    EXPECT_EQ(out->qImage().format(), QImage::Format_RGBA8888_Premultiplied);
}

TEST(FilterImage, RenderReportsWhatItCannotDo) {
    const auto image = FilterImage::fromImage(quadrants(4, 4));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        FilterImage image;
        Rect rect;
    };
    const Case cases[] = {
        {"empty rectangle", image, {0, 0, 0, 4}},
        {"negative size", image, {0, 0, -3, 4}},
        {"not a number", image, {nan, 0, 4, 4}},
        {"infinite", image, {0, 0, inf, 4}},
        {"the infinite extent", image.clampedToExtent(), FilterImage::infiniteExtent()},
        {"larger than any bitmap", image, {0, 0, 1e7, 1e7}},
        {"a blur wider than any bitmap", image.gaussianBlurred(1e9), {0, 0, 4, 4}},
    };
    for (const Case& c : cases) EXPECT_FALSE(FilterContext::shared().render(c.image, c.rect)) << c.name;
}

TEST(FilterImage, ColourIsPremultipliedAndInfinite) {
    const auto colour = FilterImage::fromColor(1.0, 0.5, 0.0, 0.5);
    EXPECT_TRUE(colour.isInfinite());
    const Rendered far = render(colour, {-100000, 52000, 2, 2});
    EXPECT_TRUE(near(far.at(-100000, 52001), {128, 64, 0, 128}, 1));
    // Out-of-range and missing components are clamped.
    const Rendered clamped = render(FilterImage::fromColor(2, -1, std::nan(""), 1), {0, 0, 1, 1});
    EXPECT_EQ(clamped.at(0, 0), (Pixel8{255, 0, 0, 255}));
}

TEST(FilterImage, EmptyImageIsTransparentAndLeavesCompositesAlone) {
    const FilterImage empty;
    EXPECT_TRUE(empty.extent().isEmpty());
    EXPECT_EQ(render(empty, {0, 0, 2, 2}).at(1, 1), kClear);
    const auto red = FilterImage::fromImage(solidImage(2, 2, kRed));
    EXPECT_EQ(empty.composited(red).extent(), red.extent());
    EXPECT_EQ(red.composited(empty).extent(), red.extent());
}

TEST(FilterImage, ClampRepeatsTheOutermostRowsAndColumns) {
    // Every pixel different, so each clamped position can be checked.
    auto f = [](int x, int y) { return Pixel8{std::uint8_t(40 * x), std::uint8_t(60 * y), 7, 255}; };
    const auto clamped = FilterImage::fromImage(imageFrom(3, 2, f)).clampedToExtent();
    EXPECT_TRUE(clamped.isInfinite());
    const Rendered out = render(clamped, {-3, -2, 9, 7});
    for (int y = -2; y < 5; ++y)
        for (int x = -3; x < 6; ++x) EXPECT_EQ(out.at(x, y), f(std::clamp(x, 0, 2), std::clamp(y, 0, 1))) << x << "," << y;
    // Far away from the image, in one axis only.
    EXPECT_EQ(render(clamped, {1, 1000, 1, 1}).at(1, 1000), f(1, 1));
    EXPECT_EQ(render(clamped, {-5000, -5000, 1, 1}).at(-5000, -5000), f(0, 0));
}

TEST(FilterImage, CropKeepsPixelsWhoseCentresLieInside) {
    const auto image = FilterImage::fromImage(solidImage(6, 6, kGreen));
    const auto cropped = image.cropped({1.4, 2, 3.2, 10});
    EXPECT_DOUBLE_EQ(cropped.extent().minX(), 1.4);
    EXPECT_DOUBLE_EQ(cropped.extent().maxX(), 4.6);
    EXPECT_DOUBLE_EQ(cropped.extent().minY(), 2);
    EXPECT_DOUBLE_EQ(cropped.extent().maxY(), 6);
    const Rendered out = render(cropped, {0, 0, 6, 6});
    // Centres 1.5 ... 4.5 lie inside [1.4, 4.6); rows 2 ... 5.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 2;
            EXPECT_EQ(out.at(x, y), inside ? kGreen : kClear) << x << "," << y;
        }
    EXPECT_TRUE(image.cropped({10, 10, 5, 5}).extent().isEmpty());
    EXPECT_TRUE(image.cropped({std::nan(""), 0, 1, 1}).extent().isEmpty());
}

TEST(FilterImage, WholePixelMovesCopyAndFractionalOnesInterpolate) {
    // A horizontal ramp: 0, 60, 120, 180 in red.
    auto ramp = [](int x, int) { return Pixel8{std::uint8_t(60 * x), 0, 0, 255}; };
    const auto image = FilterImage::fromImage(imageFrom(4, 2, ramp));

    const auto moved = image.translated(3, -2);
    EXPECT_EQ(moved.extent(), Rect(3, -2, 4, 2));
    const Rendered whole = render(moved, {3, -2, 4, 2});
    for (int x = 0; x < 4; ++x) EXPECT_EQ(whole.at(3 + x, -1), ramp(x, 0));

    // Half a pixel right: each inner pixel is the mean of two neighbours; the first one
    // is half of the first pixel over transparency.
    const Rendered half = render(image.translated(0.5, 0), {0, 0, 5, 2});
    EXPECT_TRUE(near(half.at(0, 0), {0, 0, 0, 128}, 1));
    EXPECT_TRUE(near(half.at(2, 0), {90, 0, 0, 255}, 1));
    EXPECT_TRUE(near(half.at(4, 0), {90, 0, 0, 128}, 1));
}

TEST(FilterImage, ScaleInterpolatesLinearlyBetweenPixelCentres) {
    auto ramp = [](int x, int) { return Pixel8{std::uint8_t(60 * x), 0, 0, 255}; };
    const auto image = FilterImage::fromImage(imageFrom(4, 2, ramp));
    EXPECT_EQ(image.scaled(2, 2).translated(10, 0).extent(), Rect(10, 0, 8, 4));
    // Clamped first, so the outermost samples repeat instead of meeting transparency.
    const auto scaled = image.clampedToExtent().scaled(2, 2).translated(10, 0).cropped({10, 0, 8, 4});
    const Rendered out = render(scaled, {10, 0, 8, 4});
    // Output centre x + 0.5 samples the input at (x + 0.5) / 2, between centres 60 apart.
    for (int x = 0; x < 8; ++x) {
        const double s = std::clamp((x + 0.5) / 2 - 0.5, 0.0, 3.0);
        EXPECT_TRUE(near(out.at(10 + x, 1), {level(60 * s), 0, 0, 255}, 1)) << x;
    }
    // Unclamped, the first column mixes a quarter of transparency in.
    const Rendered edge = render(image.scaled(2, 2), {0, 0, 1, 2});
    EXPECT_TRUE(near(edge.at(0, 1), {0, 0, 0, 191}, 1));
    EXPECT_TRUE(near(edge.at(0, 0), {0, 0, 0, 143}, 1));  // and a quarter more below
}

TEST(FilterImage, CompositesFollowTheirFormulas) {
    struct Case {
        Pixel8 input, background;
        Pixel8 over, atop;
    };
    // Premultiplied values; the formulas in the row comments.
    const Case cases[] = {
        // opaque input hides the background; atop keeps the background's alpha
        {{200, 0, 0, 255}, {0, 0, 100, 128}, {200, 0, 0, 255}, {100, 0, 0, 128}},
        // half-transparent input: input + background x (1 - 0.5)
        {{100, 0, 0, 128}, {0, 200, 0, 255}, {100, 100, 0, 255}, {100, 100, 0, 255}},
        // transparent background: over keeps the input, atop removes it
        {{100, 50, 0, 128}, {0, 0, 0, 0}, {100, 50, 0, 128}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto input = FilterImage::fromImage(solidImage(2, 2, c.input));
        const auto background = FilterImage::fromImage(solidImage(2, 2, c.background));
        EXPECT_TRUE(near(render(input.composited(background), {0, 0, 2, 2}).at(1, 1), c.over, 1));
        EXPECT_TRUE(near(render(input.sourceAtop(background), {0, 0, 2, 2}).at(1, 1), c.atop, 1));
    }
    // Extents: over takes the union, atop the background's.
    const auto small = FilterImage::fromImage(solidImage(2, 2, kRed));
    const auto big = FilterImage::fromImage(solidImage(5, 3, kBlue)).translated(1, 1);
    EXPECT_EQ(small.composited(big).extent(), Rect(0, 0, 6, 4));
    EXPECT_EQ(small.sourceAtop(big).extent(), Rect(1, 1, 5, 3));
    const Rendered atop = render(small.sourceAtop(big), {0, 0, 3, 3});
    EXPECT_EQ(atop.at(0, 0), kClear);  // input outside the background vanishes
    EXPECT_EQ(atop.at(1, 1), kRed);
    EXPECT_EQ(atop.at(2, 2), kBlue);
}

TEST(FilterImage, ColourMatrixWorksOnUnpremultipliedColour) {
    // (200, 100, 50) at alpha 0.5, premultiplied.
    const auto input = FilterImage::fromImage(solidImage(1, 1, {100, 50, 25, 128}));
    struct Case {
        const char* name;
        ColorMatrix matrix;
        Pixel8 expected;
    };
    const double k = 0.7;
    const Case cases[] = {
        {"dim", {{k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, {0, 0, 0, 1}}, {70, 35, 18, 128}},
        // alpha x 0.5: every premultiplied component halves
        {"opacity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0.5}}, {50, 25, 13, 64}},
        // red from blue, green from alpha; above 1 is clamped
        {"mixing", {{0, 0, 1, 0}, {0, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 1}}, {25, 128, 0, 128}},
        {"opaque white", {{0, 0, 0, 2}, {0, 0, 0, 2}, {0, 0, 0, 2}, {0, 0, 0, 2}}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(render(input.colorMatrix(c.matrix), {0, 0, 1, 1}).at(0, 0), c.expected, 1)) << c.name;
    }
    // Transparent pixels stay transparent whatever the matrix (there is no bias).
    const auto clear = FilterImage::fromImage(solidImage(1, 1, kClear));
    EXPECT_EQ(render(clear.colorMatrix(cases[3].matrix), {0, 0, 1, 1}).at(0, 0), kClear);
}

TEST(FilterImage, BlendWithMaskMixesByTheMaskGreyLevel) {
    // Mask columns: black, 25% grey, white; beyond the mask nothing (m = 0).
    const Image maskBitmap = imageFrom(3, 1, [](int x, int) { return grey(x * 127.5); });
    const auto input = FilterImage::fromImage(solidImage(4, 1, {200, 0, 0, 255}));
    const auto background = FilterImage::fromImage(solidImage(4, 1, {0, 0, 100, 200}));
    const auto blended = input.blendedWithMask(background, FilterImage::fromImage(maskBitmap));
    const Rendered out = render(blended, {0, 0, 4, 1});
    for (int x = 0; x < 4; ++x) {
        const double m = x < 3 ? level(x * 127.5) / 255.0 : 0;
        const Pixel8 expected{level(200 * m), 0, level(100 * (1 - m)), level(255 * m + 200 * (1 - m))};
        EXPECT_TRUE(near(out.at(x, 0), expected, 1)) << x;
    }
}

TEST(FilterImage, FadedScaledAndMovedLayersStackSourceOver) {
    // Two reduced shadow casts: each gets its opacity by the matrix, is scaled back up by
    // its reduction, moved into a common frame and laid over the ones before.
    const ColorMatrix half{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0.5}};
    const auto cast = FilterImage::fromImage(solidImage(4, 4, {0, 0, 0, 255}));
    const auto first = cast.colorMatrix(half).scaled(2, 2).translated(0, 0);  // covers (0, 0) ... (8, 8)
    const auto second = cast.colorMatrix(half).scaled(2, 2).translated(4, 4);  // (4, 4) ... (12, 12)
    const auto stacked = second.composited(first.composited(FilterImage()));
    EXPECT_EQ(stacked.extent(), Rect(0, 0, 12, 12));
    const Rendered out = render(stacked, {0, 0, 12, 12});
    EXPECT_TRUE(near(out.at(2, 2), {0, 0, 0, 128}, 1));   // the first alone
    EXPECT_TRUE(near(out.at(9, 9), {0, 0, 0, 128}, 1));   // the second alone
    EXPECT_TRUE(near(out.at(6, 6), {0, 0, 0, 191}, 1));   // 0.5 + 0.5 x (1 - 0.5)
    EXPECT_EQ(out.at(10, 1), kClear);                      // neither
}

TEST(FilterImage, SharedStagesRenderOnceForEveryUse) {
    // The shape of a focus effect: a blurred, dimmed copy blended with the sharp image
    // through a hard mask; the sharp image feeds both sides.
    const Image stripes = imageFrom(40, 20, [](int x, int) { return x % 2 ? kWhite : Pixel8{0, 0, 0, 255}; });
    const auto sharp = FilterImage::fromImage(stripes);
    const auto blurred = sharp.clampedToExtent().gaussianBlurred(4).cropped(sharp.extent());
    const auto dimmed = blurred.colorMatrix({{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}});
    const auto mask = FilterImage::fromImage(imageFrom(40, 20, [](int x, int) { return grey(x < 20 ? 0 : 255); }));
    const Rendered out = render(dimmed.blendedWithMask(sharp, mask), {0, 0, 40, 20});
    for (int x = 0; x < 20; ++x) EXPECT_EQ(out.at(x, 10), stripes.pixel(x, 10)) << x;
    // The blur of alternating black and white is mid grey; dimmed, a quarter.
    for (int x = 22; x < 29; ++x) EXPECT_TRUE(near(out.at(x, 10), grey(255 * 0.25), 1)) << x;
}

TEST(FilterImage, RendersFromSeveralThreadsAtOnce) {
    const auto image = FilterImage::fromImage(quadrants(64, 64)).clampedToExtent().gaussianBlurred(3).cropped(
        {0, 0, 64, 64});
    const auto reference = FilterContext::shared().render(image, {0, 0, 64, 64});
    ASSERT_TRUE(reference);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                const auto out = FilterContext::shared().render(image, {0, 0, 64, 64});
                if (!out || out->qImage() != reference->qImage()) ++mismatches;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace pelmora::platform
