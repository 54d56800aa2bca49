#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "render/FocusEffect.h"
#include "render/RenderFoundations.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::FilterImage;
using platform::Image;
using platform::Pixel8;
using platform::Rect;
using namespace platform::testing_support;

// One-pixel black and white squares, opaque: any blur turns them grey.
Image checkerboard(int width, int height) {
    return testing::makeImage(width, height, [](int x, int y) {
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return Pixel8{v, v, v, 255};
    });
}

RenderLayout withFocus(const Rect& area, FocusSettings::Shape shape, double feather, double blur, double dim) {
    RenderLayout layout;
    layout.focus = FocusLayout{area, shape, feather, blur, dim};
    return layout;
}

Image rendered(const FilterImage& image, int width, int height) {
    return *sharedFilterContext().render(image, Rect(0, 0, width, height));
}

bool inside(int x, int y, const Rect& r, double margin) {
    return x + 0.5 > r.minX() + margin && x + 0.5 < r.maxX() - margin && y + 0.5 > r.minY() + margin &&
           y + 0.5 < r.maxY() - margin;
}

TEST(FocusEffectTest, WithoutFocusTheImagePassesThrough) {
    const FilterImage image = FilterImage::fromImage(checkerboard(8, 8));
    EXPECT_EQ(applyFocus(image, RenderLayout()).node(), image.node());
}

TEST(FocusEffectTest, HardEdgeKeepsTheInsideExactAndTreatsTheOutside) {
    const Image source = checkerboard(60, 40);
    const Rect area(20, 10, 20, 20);
    struct Case {
        const char* name;
        double blur, dim;
        // The outside value of a pixel that was white and one that was black.
        int outsideWhite, outsideBlack;
    };
    const Case cases[] = {
        {"blurred and dimmed", 2, 0.3, 89, 89},
        {"only dimmed", 0, 0.5, 128, 0},
        {"only blurred", 2, 0, 128, 128},
    };
    for (const Case& c : cases) {
        const Image out =
            rendered(applyFocus(FilterImage::fromImage(source), withFocus(area, FocusSettings::Shape::rectangle, 0, c.blur, c.dim)), 60, 40);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const Pixel8 in = at(source, x, y), got = at(out, x, y);
                if (inside(x, y, area, 3)) {
                    ASSERT_EQ(got, in) << c.name << " " << x << "," << y;
                } else if (!inside(x, y, area, -1) && inside(x, y, Rect(0, 0, 60, 40), 8)) {
                    // Away from the image border, where the clamped edge is not an even mix.
                    const int expected = in.r ? c.outsideWhite : c.outsideBlack;
                    ASSERT_NEAR(got.r, expected, 2) << c.name << " " << x << "," << y;
                    ASSERT_EQ(got.a, 255);
                }
            }
        }
    }
}

TEST(FocusEffectTest, CircleKeepsAnEllipseSharp) {
    const Image source = checkerboard(60, 40);
    const Image out = rendered(applyFocus(FilterImage::fromImage(source),
                                          withFocus({10, 5, 40, 30}, FocusSettings::Shape::circle, 0, 0, 0.5)),
                               60, 40);
    // Inside the ellipse, at its centre and near its right vertex: sharp.
    for (auto [x, y] : {std::pair{30, 20}, {47, 19}, {30, 31}}) EXPECT_EQ(at(out, x, y), at(source, x, y)) << x << "," << y;
    // In the rectangle's corners but outside the ellipse: dimmed.
    for (auto [x, y] : {std::pair{11, 6}, {48, 33}, {11, 33}}) {
        const Pixel8 in = at(source, x, y);
        EXPECT_NEAR(at(out, x, y).r, in.r ? 128 : 0, 1) << x << "," << y;
    }
}

TEST(FocusMaskTest, RoundedCornersAreATwelfthOfTheShorterSide) {
    // A 100 x 40 area has corners of radius 4.8.
    const auto mask = focusMask({{20, 20, 100, 40}, FocusSettings::Shape::rectangle, 0, 0, 0}, 140, 80);
    ASSERT_TRUE(mask);
    const Image m = rendered(*mask, 140, 80);
    EXPECT_EQ(at(m, 20, 20), (Pixel8{255, 255, 255, 255}));  // cut off by the corner
    EXPECT_EQ(at(m, 119, 59), (Pixel8{255, 255, 255, 255}));
    EXPECT_EQ(at(m, 21, 30), (Pixel8{0, 0, 0, 255}));
    EXPECT_EQ(at(m, 30, 21), (Pixel8{0, 0, 0, 255}));
    EXPECT_EQ(at(m, 24, 24), (Pixel8{0, 0, 0, 255}));        // within the corner's arc
    EXPECT_EQ(at(m, 10, 40), (Pixel8{255, 255, 255, 255}));
}

TEST(FocusMaskTest, FeatherSoftensTheEdgeButStaysWhiteAlongTheBorder) {
    // The area reaches past the left edge of the image.
    const auto mask = focusMask({{-20, 10, 40, 20}, FocusSettings::Shape::rectangle, 3, 0, 0}, 60, 40);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->extent(), (Rect{0, 0, 60, 40}));
    const Image m = rendered(*mask, 60, 40);
    EXPECT_NEAR(at(m, 0, 20).r, 0, 1);     // inside the area, on the border: not faded in
    EXPECT_NEAR(at(m, 59, 39).r, 255, 1);  // the far corner: white to the border
    EXPECT_NEAR(at(m, 59, 0).r, 255, 1);
    EXPECT_NEAR(at(m, 0, 0).r, 255, 3);    // 10 pixels below the area
    // Across the feathered edge at x = 20 the mask rises smoothly through grey.
    EXPECT_NEAR(at(m, 19, 20).r + at(m, 20, 20).r, 255, 4);
    EXPECT_GT(at(m, 22, 20).r, at(m, 20, 20).r);
    EXPECT_LT(at(m, 17, 20).r, at(m, 19, 20).r);
    EXPECT_GT(at(m, 17, 20).r, 0);
}

// A Gaussian-softened rectangle is white less the product of two one-dimensional windows.
// The filters' blur approximates the Gaussian within about three levels on such an edge.
TEST(FocusMaskTest, WideFeatherFollowsTheGaussianOfTheEdges) {
    const double sigma = 30;
    const Rect area(100, 100, 200, 100);
    const auto mask = focusMask({area, FocusSettings::Shape::rectangle, sigma, 0, 0}, 400, 300);
    ASSERT_TRUE(mask);
    const Image m = rendered(*mask, 400, 300);
    auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    auto window = [&](double p, double lo, double hi) { return phi((p - lo) / sigma) - phi((p - hi) / sigma); };
    for (int y : {150, 20}) {
        for (int x = 0; x < 400; x += 7) {
            const double expected = 255 * (1 - window(x + 0.5, area.minX(), area.maxX()) *
                                                   window(y + 0.5, area.minY(), area.maxY()));
            ASSERT_NEAR(at(m, x, y).r, expected, 4) << x << "," << y;
        }
    }
}

TEST(FocusMaskTest, APartOfTheMaskMatchesTheWholeMaskThere) {
    // Hard, narrow and wide feathers (the widest blurred on a reduced copy), parts inside,
    // at the border and reaching past it.
    const Rect area(60, 50, 200, 120);
    const Rect parts[] = {{100, 70, 90, 40}, {0, 0, 320, 37}, {-5, 150, 330, 80}};
    for (const double feather : {0.0, 3.0, 30.0}) {
        const FocusLayout focus{area, FocusSettings::Shape::circle, feather, 0, 0};
        const auto whole = focusMask(focus, 320, 220);
        ASSERT_TRUE(whole);
        const Image expected = rendered(*whole, 320, 220);
        for (const Rect& part : parts) {
            const auto mask = focusMask(focus, 320, 220, part);
            ASSERT_TRUE(mask);
            const Image m = rendered(*mask, 320, 220);
            const int x0 = std::max(0, int(part.minX())), x1 = std::min(320, int(part.maxX()));
            const int y0 = std::max(0, int(part.minY())), y1 = std::min(220, int(part.maxY()));
            int worst = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) worst = std::max(worst, std::abs(at(m, x, y).r - at(expected, x, y).r));
            EXPECT_LE(worst, 1) << feather << " in " << part.minX() << "," << part.minY();
        }
    }
}

TEST(FocusMaskTest, NothingForAnEmptySize) {
    const FocusLayout focus{{0, 0, 10, 10}, FocusSettings::Shape::circle, 1, 1, 0.2};
    EXPECT_FALSE(focusMask(focus, 0, 10));
    EXPECT_FALSE(focusMask(focus, 10, -1));
}

}  // namespace
}  // namespace pelmora
