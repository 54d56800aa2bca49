#include "render/EdgeMatch.h"

#include <gtest/gtest.h>

#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using namespace pelmora::testing;
using EdgeMatch::Pixel;
using platform::Image;
using platform::Pixel8;

constexpr Pixel8 red{255, 0, 0, 255};
constexpr Pixel8 blue{0, 0, 255, 255};

void expectColour(const std::optional<Pixel>& actual, Pixel expected, double tolerance = 1e-9) {
    ASSERT_TRUE(actual);
    EXPECT_NEAR(actual->red, expected.red, tolerance);
    EXPECT_NEAR(actual->green, expected.green, tolerance);
    EXPECT_NEAR(actual->blue, expected.blue, tolerance);
    EXPECT_EQ(actual->alpha, 1);
}

// A white image whose top row has `count` pixels of `colour` from column 10 on.
Image whiteWithTopPixels(int count, Pixel8 colour) {
    return makeImage(100, 100, [=](int x, int y) {
        return y == 0 && x >= 10 && x < 10 + count ? colour : white;
    });
}

TEST(EdgeMatch, ReadsTheFourOuterLinesUnpremultiplied) {
    const Image image = makeImage(3, 2, [](int x, int y) {
        return x == 1 && y == 0 ? Pixel8{51, 0, 102, 102} : Pixel8{0, 0, 0, 0};
    });
    const auto lines = EdgeMatch::edgeLines(image);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->top.size(), 3u);
    EXPECT_EQ(lines->bottom.size(), 3u);
    EXPECT_EQ(lines->left.size(), 2u);
    EXPECT_EQ(lines->right.size(), 2u);
    const Pixel p = lines->top[1];
    EXPECT_NEAR(p.red, 0.5, 1e-12);
    EXPECT_NEAR(p.blue, 1.0, 1e-12);
    EXPECT_NEAR(p.alpha, 0.4, 1e-12);
    EXPECT_EQ(lines->bottom[1], (Pixel{0, 0, 0, 0}));  // transparent reads as black

    const auto single = EdgeMatch::edgeLines(solidImage(1, 1, red));
    ASSERT_TRUE(single);
    for (const auto* line : {&single->top, &single->bottom, &single->left, &single->right}) {
        ASSERT_EQ(line->size(), 1u);
        EXPECT_EQ((*line)[0], (Pixel{1, 0, 0, 1}));
    }
    EXPECT_FALSE(EdgeMatch::edgeLines(Image()));
    // A line of the intake limit's length keeps one pixel across.
    const auto thin = EdgeMatch::edgeLines(solidImage(16384, 1, red));
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->top.size(), 256u);
    EXPECT_EQ(thin->left.size(), 1u);
}

TEST(EdgeMatch, ReadsALargeImageFromACopyOfAtMost256Pixels) {
    const auto lines = EdgeMatch::edgeLines(solidImage(1000, 601, {40, 80, 120, 255}));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->top.size(), 256u);
    EXPECT_EQ(lines->left.size(), 154u);  // 601 x 0.256 = 153.9 rounds up
    EXPECT_NEAR(lines->left[77].green, 80 / 255.0, 1 / 255.0);
}

TEST(EdgeMatch, SamplesTheDominantColourAndFlagsIrregularEdges) {
    struct Case {
        const char* name;
        Image image;
        Pixel color;
        bool irregular;
    };
    const Pixel whiteColour{1, 1, 1, 1};
    const Case cases[] = {
        {"flat", solidImage(100, 100, white), whiteColour, false},
        // 16 of 400 edge pixels half transparent: 96% coverage, and they still read white.
        {"4% half white", whiteWithTopPixels(16, {128, 128, 128, 128}), whiteColour, false},
        {"6% half white", whiteWithTopPixels(24, {128, 128, 128, 128}), whiteColour, true},
        // Half-transparent black is left out of the colour but counts in the coverage.
        {"4% half black", makeImage(100, 100, [](int x, int y) {
             const bool onEdge = x == 0 || y == 0 || x == 99 || y == 99;
             return onEdge && (x + y) % 25 == 7 ? Pixel8{0, 0, 0, 128} : white;
         }),
         whiteColour, false},
        // Two equal halves: no colour has a majority, so the plain mean.
        {"red and blue", makeImage(100, 100, [](int x, int) { return x < 50 ? red : blue; }),
         {0.5, 0, 0.5, 1}, false},
        // Dense text along the top: every pixel opaque, but that line is busy.
        {"text on top", makeImage(100, 100, [](int x, int y) {
             return y == 0 && x % 4 < 2 ? black : white;
         }),
         whiteColour, true},
    };
    for (const auto& c : cases) {
        const auto sample = EdgeMatch::sample(c.image);
        ASSERT_TRUE(sample) << c.name;
        expectColour(sample->color, c.color);
        EXPECT_EQ(sample->irregular, c.irregular) << c.name;
    }
    EXPECT_FALSE(EdgeMatch::sample(solidImage(1, 1, clear)));
    EXPECT_FALSE(EdgeMatch::sample(solidImage(40, 30, {0, 0, 0, 200})));  // alpha under 0.9
    EXPECT_FALSE(EdgeMatch::sample(Image()));
}

TEST(EdgeMatch, EdgeColorSkipsTwoPixelsIntoImagesLargerThanFour) {
    // A red ring two pixels wide round green: the inner edge is green...
    const Image ringed = makeImage(5, 5, [](int x, int y) {
        return inside(x, y, 2, 2, 3, 3) ? Pixel8{0, 255, 0, 255} : red;
    });
    expectColour(EdgeMatch::edgeColor(ringed), {0, 1, 0, 1});
    // ...but an image four pixels wide is sampled whole.
    const Image narrow = makeImage(4, 100, [](int x, int y) {
        return inside(x, y, 1, 1, 3, 99) ? blue : red;
    });
    expectColour(EdgeMatch::edgeColor(narrow), {1, 0, 0, 1});
    EXPECT_FALSE(EdgeMatch::edgeColor(solidImage(8, 8, clear)));
    const Image deep = makeDeepImage(300, 20, [](int, int) {
        return Pixel16{0x4000, 0x8000, 0xffff, 0xffff};
    });
    expectColour(EdgeMatch::edgeColor(deep), {0x40 / 255.0, 0x80 / 255.0, 1, 1}, 0.6 / 255);
}

TEST(EdgeMatch, ColorKeyHasSixteenLevelsPerComponent) {
    struct Case { Pixel pixel; int key; };
    const Case cases[] = {
        {{0, 0, 0, 1}, 0},
        {{1, 1, 1, 1}, 4095},            // 1.0 falls into level 15
        {{-0.2, 0.5, 2, 1}, 8 * 16 + 15},  // negative to 0, above 1 to 15
        {{0.5, 0.25, 0.0625, 0}, 8 * 256 + 4 * 16 + 1},
        {{0.0624, 0.99, 0.5, 1}, 15 * 16 + 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EdgeMatch::colorKey(c.pixel), c.key) << c.pixel.red << "," << c.pixel.green;
    }
}

TEST(EdgeMatch, DominantColourNeedsAClearMajority) {
    const Pixel a{0.50, 0.50, 0.50, 1}, near{0.55, 0.45, 0.50, 1}, far{0.9, 0.1, 0.1, 1};
    // a wins its key twice; near has a key of its own but lies within 0.06 of a, so it
    // joins the mean; far does not.
    expectColour(EdgeMatch::dominantColor(std::vector<Pixel>{a, a, near, far}),
                 {1.55 / 3, 1.45 / 3, 0.5, 1});
    EXPECT_FALSE(EdgeMatch::dominantColor(std::vector<Pixel>{a, far}));
    EXPECT_FALSE(EdgeMatch::dominantColor(std::vector<Pixel>{}));
    EXPECT_EQ(EdgeMatch::meanColor(std::vector<Pixel>{}), (Pixel{0, 0, 0, 1}));
}

TEST(EdgeMatch, BusyLinesHaveManyPixelsStandingOutFromTheirNeighbours) {
    const Pixel w{1, 1, 1, 1}, k{0, 0, 0, 1}, grey{0.9, 0.9, 0.9, 1};
    auto line = [](std::initializer_list<std::pair<int, Pixel>> runs) {
        std::vector<Pixel> pixels;
        for (auto [count, pixel] : runs) pixels.insert(pixels.end(), std::size_t(count), pixel);
        return pixels;
    };
    struct Case { const char* name; std::vector<Pixel> pixels; bool busy; };
    const Case cases[] = {
        {"too short", line({{1, w}, {1, k}}), false},
        {"flat", line({{50, w}}), false},
        {"one step", line({{25, w}, {25, k}}), false},  // 10 of 50 stand out: a fifth, not more
        {"gentle steps", line({{10, w}, {10, grey}, {10, w}, {10, grey}}), false},
        {"stripes", [] {
             std::vector<Pixel> pixels;
             for (int i = 0; i < 60; ++i) pixels.push_back(i % 4 < 2 ? Pixel{0, 0, 0, 1} : Pixel{1, 1, 1, 1});
             return pixels;
         }(), true},
        {"three spikes in 14", line({{3, w}, {1, k}, {3, w}, {1, k}, {3, w}, {1, k}, {2, w}}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(EdgeMatch::isBusy(c.pixels), c.busy) << c.name;
}

}  // namespace
}  // namespace pelmora
