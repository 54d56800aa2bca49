#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "render/BackdropDrawing.h"
#include "render/GlowDrawing.h"

namespace pelmora {
namespace {

using platform::Color;
using platform::GraphicsContext;
using platform::Pixel8;
using platform::Point;
using platform::Rect;
using platform::Size;
using namespace platform::testing_support;

const RGBAColor redColour{1, 0, 0, 1}, blueColour{0, 0, 1, 1}, blackColour{0, 0, 0, 1}, whiteColour{1, 1, 1, 1};

platform::Image backdrop(const Background& background, int width, int height) {
    GraphicsContext ctx = context(width, height);
    drawBackdrop(background, ctx, {double(width), double(height)});
    return std::move(ctx).takeImage();
}

TEST(BackdropGradientStartTest, EndsPassThroughOppositeCornersOrEdges) {
    struct Case {
        double angle;
        Rect rect;
        Point start, end;
    };
    const Case cases[] = {
        {0, {0, 0, 400, 100}, {200, 0}, {200, 100}},     // bottom edge to top edge
        {45, {0, 0, 100, 100}, {0, 0}, {100, 100}},      // bottom-left to top-right
        {90, {0, 0, 400, 100}, {0, 50}, {400, 50}},      // left to right
        {135, {0, 0, 100, 100}, {0, 100}, {100, 0}},     // top-left to bottom-right
        {135, {0, 0, 400, 100}, {75, 175}, {325, -75}},  // across lines through the corners
        {180, {0, 0, 400, 100}, {200, 100}, {200, 0}},
        {270, {0, 0, 400, 100}, {400, 50}, {0, 50}},
        {90, {10, 20, 40, 10}, {10, 25}, {50, 25}},      // centred on the rectangle
    };
    for (const Case& c : cases) {
        const BackdropGradientEnds ends = backdropGradientStart(c.angle, c.rect);
        EXPECT_NEAR(ends.start.x, c.start.x, 1e-9) << c.angle;
        EXPECT_NEAR(ends.start.y, c.start.y, 1e-9) << c.angle;
        EXPECT_NEAR(ends.end.x, c.end.x, 1e-9) << c.angle;
        EXPECT_NEAR(ends.end.y, c.end.y, 1e-9) << c.angle;
    }
}

// Red to blue at the gradient position of a pixel's centre.
Pixel8 redToBlue(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return premultiplied(1 - t, 0, t, 1);
}

TEST(BackdropDrawingTest, LinearGradientColoursFollowTheProjectionOntoItsLine) {
    struct Case {
        double angle;
        int width, height;
    };
    for (const Case& c : {Case{135, 100, 100}, Case{0, 40, 60}, Case{90, 400, 100}, Case{135, 400, 100}}) {
        const platform::Image image =
            backdrop(Background::linearGradient(redColour, blueColour, c.angle), c.width, c.height);
        // The gradient position of a point, worked out from the angle.
        const double theta = (c.angle - 90) * M_PI / 180;
        const Point dir{std::cos(theta), -std::sin(theta)};  // from the from side to the to side
        const double half = (c.width * std::abs(dir.x) + c.height * std::abs(dir.y)) / 2;
        auto position = [&](int x, int y) {
            const double px = x + 0.5 - c.width / 2.0, py = y + 0.5 - c.height / 2.0;
            return ((px * dir.x + py * dir.y) / half + 1) / 2;
        };
        const int xs[] = {0, c.width / 2, c.width - 1};
        const int ys[] = {0, c.height / 3, c.height - 1};
        for (int x : xs)
            for (int y : ys) EXPECT_TRUE(near(at(image, x, y), redToBlue(position(x, y)), 2)) << c.angle << " " << x << "," << y;
    }
}

TEST(BackdropDrawingTest, GradientCornersTakeTheEndColours) {
    // 135 degrees: the top-left corner is the from colour, the bottom-right the to colour.
    const platform::Image image = backdrop(Background::linearGradient(redColour, blueColour, 135), 100, 100);
    EXPECT_TRUE(near(at(image, 0, 99), premultiplied(1, 0, 0, 1), 2));
    EXPECT_TRUE(near(at(image, 99, 0), premultiplied(0, 0, 1, 1), 2));
    // Angle 0 puts the from colour at the bottom of the image, the to colour at the top.
    const platform::Image upright = backdrop(Background::linearGradient(redColour, blueColour, 0), 30, 200);
    EXPECT_TRUE(near(at(upright, 15, 0), premultiplied(1, 0, 0, 1), 2));
    EXPECT_TRUE(near(at(upright, 15, 199), premultiplied(0, 0, 1, 1), 2));
}

TEST(BackdropDrawingTest, SolidBlendsOverWhatTheContextHolds) {
    GraphicsContext ctx = context(20, 10);
    ctx.setFillColor(blue);
    ctx.fillRect({0, 0, 20, 5});  // bottom half blue, top half clear
    drawBackdrop(Background::solid({1, 0, 0, 0.5}), ctx, {20, 10});
    const platform::Image image = std::move(ctx).takeImage();
    EXPECT_TRUE(near(at(image, 10, 2), Pixel8{128, 0, 128, 255}, 1));
    EXPECT_TRUE(near(at(image, 10, 8), Pixel8{128, 0, 0, 128}, 1));
}

TEST(BackdropDrawingTest, TransparentErasesEverything) {
    GraphicsContext ctx = context(20, 10);
    ctx.setFillColor(red);
    ctx.fillRect({0, 0, 20, 10});
    drawBackdrop(Background::transparent(), ctx, {20, 10});
    const platform::Image image = std::move(ctx).takeImage();
    for (int y = 0; y < 10; y += 3)
        for (int x = 0; x < 20; x += 3) EXPECT_EQ(at(image, x, y), (Pixel8{0, 0, 0, 0}));
}

TEST(BackdropDrawingTest, MeshWithoutBlobsIsItsBaseColour) {
    const platform::Image image = backdrop(Background::mesh({0.2, 0.4, 0.6, 1}, {}), 300, 120);
    for (auto [x, y] : {std::pair{0, 0}, {299, 119}, {0, 119}, {150, 60}})
        EXPECT_TRUE(near(at(image, x, y), premultiplied(0.2, 0.4, 0.6, 1), 1)) << x << "," << y;
}

TEST(BackdropDrawingTest, MeshBlobsStretchWithTheCanvasAndFadeLinearly) {
    // One white blob of radius 0.5 in the middle of a black base: at a fraction f of its
    // radius it adds white at alpha 1 - f. On a 1000 x 500 canvas it is an ellipse
    // 1000 wide and 500 high.
    const Background mesh = Background::mesh(blackColour, {MeshBlob{whiteColour, 0.5, 0.5, 0.5}});
    const platform::Image image = backdrop(mesh, 1000, 500);
    auto grey = [](double f) { return premultiplied(1 - f, 1 - f, 1 - f, 1); };
    struct Case {
        int x, y;
        double fraction;  // of the radius, measured in the texture
    };
    const Case cases[] = {
        {500, 250, 0},      {750, 250, 0.5},  {250, 250, 0.5}, {500, 375, 0.5},
        {500, 125, 0.5},    {900, 250, 0.8},  {500, 450, 0.8}, {5, 5, 1},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(at(image, c.x, c.y), grey(c.fraction), 3)) << c.x << "," << c.y;
}

// The alpha a blob adds at a canvas pixel's centre: 1 - d / R in texture units, the
// texture's y running from the top of the image.
double blobAlpha(const MeshBlob& blob, int x, int y, int width, int height) {
    const double tx = (x + 0.5) * 256 / width, ty = (y + 0.5) * 256 / height;
    const double d = std::hypot(tx - blob.x * 256, ty - (1 - blob.y) * 256);
    return std::max(0.0, 1 - d / (blob.radius * 256));
}

TEST(BackdropDrawingTest, MeshBlobYIsMeasuredFromTheTop) {
    const MeshBlob top{{1, 0, 0, 1}, 0.5, 0, 0.25};
    const platform::Image image = backdrop(Background::mesh(blackColour, {top}), 200, 200);
    for (auto [x, y] : {std::pair{100, 199}, {100, 170}, {60, 190}, {100, 0}, {100, 100}}) {
        const double a = blobAlpha(top, x, y, 200, 200);
        EXPECT_TRUE(near(at(image, x, y), premultiplied(a, 0, 0, 1), 2)) << x << "," << y;
    }
    EXPECT_GT(at(image, 100, 199).r, 245);
    // A later blob lies over an earlier one.
    const MeshBlob red{{1, 0, 0, 1}, 0.5, 0.5, 0.5}, blueBlob{{0, 0, 1, 1}, 0.5, 0.5, 0.5};
    const double a = blobAlpha(red, 32, 32, 64, 64);
    EXPECT_TRUE(near(at(backdrop(Background::mesh(blackColour, {red, blueBlob}), 64, 64), 32, 32),
                     premultiplied(a * (1 - a), 0, a, 1), 2));
}

TEST(GlowDrawingTest, FadesFromTheCentreToNothingAtTheRadius) {
    GraphicsContext ctx = context(211, 211);
    drawGlow(ctx, {0.4, 100, {100.5, 100.5}});
    const platform::Image image = std::move(ctx).takeImage();
    auto white = [](double alpha) { return premultiplied(1, 1, 1, alpha); };
    struct Case {
        int x, y;
        double alpha;
    };
    const Case cases[] = {
        {100, 100, 0.4},                        // the centre
        {155, 100, 0.112},                      // 55 % of the radius
        {100, 45, 0.112},
        {100 + 27, 100, 0.4 - (0.4 - 0.112) * 27.0 / 55},
        {178, 100, 0.112 * (100 - 78) / 45.0},  // between 55 % and the radius
        {205, 100, 0},                          // beyond the radius
        {5, 5, 0},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(at(image, c.x, c.y), white(c.alpha), 2)) << c.x << "," << c.y;
}

TEST(GlowDrawingTest, DrawsNothingWithoutStrengthOrRadius) {
    for (const GlowLayout& glow : {GlowLayout{0, 50, {10, 10}}, GlowLayout{0.3, 0, {10, 10}}}) {
        GraphicsContext ctx = context(20, 20);
        drawGlow(ctx, glow);
        const platform::Image image = std::move(ctx).takeImage();
        EXPECT_EQ(at(image, 10, 10), (Pixel8{0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace pelmora
