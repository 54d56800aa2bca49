#include "render/EdgeRim.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "render/FrameRenderer.h"
#include "render/InsetBorder.h"
#include "render/RenderError.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Pixel8;
using platform::Rect;
using platform::Size;
using platform::testing_support::at;
using platform::testing_support::near;
using testing::solidImage;

constexpr Pixel8 grey{128, 128, 128, 255};

RenderLayout surface(Size size, double radius, double strength, double width = 1) {
    RenderLayout layout;
    layout.sourcePixelSize = size;
    layout.cornerRadius = radius;
    layout.edgeStrength = strength;
    layout.edgeWidth = width;
    layout.frameSource = size;
    return layout;
}

// Grey 128 under the rim gradient at the centre of pixel row yUp of a surface H high.
int rimOverGrey(double yUp, double H, double s) {
    const double t = (yUp + 0.5) / H;
    double v, a;
    if (t <= 0.45) {
        v = 0;
        a = 0.35 * s * (1 - t / 0.45);
    } else {
        const double f = (t - 0.45) / 0.55;
        v = f;
        a = 0.55 * s * f;
    }
    return int(std::lround(128 * (1 - a) + 255 * v * a));
}

TEST(EdgeRim, StripsCoverTheBorderWithoutOverlap) {
    struct Case {
        double W, H, b;
        std::vector<Rect> strips;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {100, 60, 5, {{0, 0, 100, 5}, {0, 55, 100, 5}, {0, 5, 5, 50}, {95, 5, 5, 50}}},
        // Never more than half a side: the strips meet in the middle.
        {100, 7, 5, {{0, 0, 100, 3}, {0, 4, 100, 3}, {0, 3, 3, 1}, {97, 3, 3, 1}}},
        {100, 60, inf, {{0, 0, 100, 60}}},
        {100, 60, std::nan(""), {{0, 0, 100, 60}}},
        {100, 1, 5, {{0, 0, 100, 1}}},
        {100, 60, 0, {{0, 0, 100, 60}}},
    };
    for (const Case& c : cases) EXPECT_EQ(edgeStrips(c.W, c.H, c.b), c.strips) << c.W << "x" << c.H << " " << c.b;
}

TEST(EdgeRim, LightAtTheTopDarkAtTheBottomOneRimWide) {
    struct Case {
        double strength, width;
    };
    for (const Case& c : {Case{1, 1}, Case{0.5, 1}, Case{1, 3}}) {
        SCOPED_TRACE(std::to_string(c.strength) + " strength, width " + std::to_string(c.width));
        const Image out = drawEdge(solidImage(40, 40, grey), surface({40, 40}, 0, c.strength, c.width));
        const int w = int(c.width);
        for (int i = 0; i < w; ++i) {
            const int top = rimOverGrey(39 - i, 40, c.strength), bottom = rimOverGrey(i, 40, c.strength);
            EXPECT_NEAR(at(out, 20, 39 - i).r, top, 1) << "top row " << i;
            EXPECT_NEAR(at(out, 20, i).r, bottom, 1) << "bottom row " << i;
            EXPECT_NEAR(at(out, i, 30).r, rimOverGrey(30, 40, c.strength), 1) << "left column " << i;
            EXPECT_GT(top, 140);
            EXPECT_LT(bottom, 110);
        }
        // The transparent stop sits at 45 % of the height, and the rim is w pixels wide.
        EXPECT_NEAR(at(out, 0, 17).r, 128, 1);
        EXPECT_EQ(at(out, 20, 39 - w), grey);
        EXPECT_EQ(at(out, w, 30), grey);
        EXPECT_EQ(at(out, 20, 20), grey);
    }
}

TEST(EdgeRim, WithoutStrengthTheOutlineStillClips) {
    const Image out = drawEdge(solidImage(40, 30, grey), surface({40, 30}, 10, 0));
    EXPECT_EQ(at(out, 0, 0).a, 0);
    EXPECT_EQ(at(out, 39, 29).a, 0);
    EXPECT_EQ(at(out, 20, 29), grey);
    EXPECT_EQ(at(out, 0, 15), grey);
}

TEST(EdgeRim, SurfaceThatCannotBeMadeIsAnError) {
    RenderLayout huge = surface({6e8, 10}, 0, 1);
    huge.insetWidth = 2;
    const Image shot = solidImage(4, 4, grey);
    EXPECT_THROW(drawEdge(shot, huge), RenderError);
    EXPECT_THROW(drawInset(shot, huge), RenderError);
    try {
        drawEdge(shot, huge);
    } catch (const RenderError& e) {
        EXPECT_EQ(e, RenderError::contextCreationFailed({6e8, 10}));
    }
}

TEST(EdgeRim, NoRimOnASurfaceNoWiderThanTheRim) {
    const Image out = drawEdge(solidImage(2, 40, grey), surface({2, 40}, 0, 1, 2));
    for (int y : {0, 20, 39}) EXPECT_EQ(at(out, 0, y), grey) << y;
}

TEST(EdgeRim, RoundedRingKeepsTheSurfaceRadius) {
    // Radius 12, rim 1: the ring's corner follows the outline; its corner pixels are either
    // clipped away or rimmed, and the pixel diagonally inside the arc is untouched.
    const Image out = drawEdge(solidImage(40, 40, grey), surface({40, 40}, 12, 1));
    EXPECT_EQ(at(out, 0, 39).a, 0);
    EXPECT_EQ(at(out, 6, 33), grey);
    // Just inside the arc, about 45 degrees from the corner's centre (12, 28): rimmed.
    EXPECT_GT(at(out, 4, 36).r, 128 + 10);
}

// A 200 x 120 shot under the stack frame at scale 1: drop 8, screen (0, 8, 200, 120), back
// sheet (16, 0, 168, 120), middle sheet (8, 4, 184, 120). The sheets' upper edges and
// sides pass under the screen.
TEST(EdgeRim, StackRimFollowsOnlyTheOuterBoundary) {
    RenderLayout layout = surface({200, 128}, 6, 1);
    layout.frame = FrameStyle::stack;
    layout.frameSource = {200, 120};
    const Image out = drawEdge(solidImage(200, 128, grey), layout);

    // Across the screen, where the literal stroke of each sheet would leave lines.
    for (int y : {119, 120, 123, 124}) EXPECT_EQ(at(out, 100, y), grey) << "sheet tops under the screen, row " << y;
    for (int x : {8, 15, 16, 183, 184, 191}) EXPECT_EQ(at(out, x, 60), grey) << "sheet sides under the screen, column " << x;

    // Along the outline itself: the back sheet's bottom, the screen's top and sides.
    EXPECT_NEAR(at(out, 100, 0).r, rimOverGrey(0, 128, 1), 1);
    EXPECT_NEAR(at(out, 100, 127).r, rimOverGrey(127, 128, 1), 1);
    EXPECT_NEAR(at(out, 0, 100).r, rimOverGrey(100, 128, 1), 1);
    EXPECT_EQ(at(out, 1, 100), grey);
    // Outside the outline, beside the sheets.
    EXPECT_EQ(at(out, 2, 1).a, 0);
}

TEST(EdgeRim, StackFrameRenderHasNoRimAcrossTheShot) {
    // The whole surface chain on a stack-framed shot with a busy picture: every pixel of the
    // screen away from its own edge is exactly what the chrome drew.
    const Image shot = testing::makeImage(200, 120, testing::noise);
    const Image framed = FrameRenderer::framed(FrameStyle::stack, shot, 1, 6, 1);
    RenderLayout layout = surface(framed.size(), 6, 1);
    layout.frame = FrameStyle::stack;
    layout.frameSource = shot.size();
    const Image out = drawEdge(drawInset(framed, layout), layout);
    int changed = 0;
    for (int y = 8 + 8; y < 128 - 8; ++y)
        for (int x = 8; x < 192; ++x) changed += at(out, x, y) != at(framed, x, y);
    EXPECT_EQ(changed, 0);
}

double lightness(const Pixel8& p) { return p.a ? double(p.r) / p.a : 0; }

// The framed shot redrawn to the size the border goes around, as the shot layer does.
Image resized(const Image& framed, const RenderLayout& layout) {
    const Size size{layout.sourcePixelSize.width - 2 * layout.insetWidth,
                    layout.sourcePixelSize.height - 2 * layout.insetWidth};
    if (framed.size() == size) return framed;
    auto ctx = platform::testing_support::context(int(size.width), int(size.height));
    ctx.setInterpolationQuality(platform::InterpolationQuality::high);
    ctx.drawImage(framed, {0, 0, size.width, size.height});
    return std::move(ctx).takeImage();
}

TEST(EdgeRim, SurfaceChainRendersEveryFrameFromThumbnailToExportScale) {
    // Border then rim, as the shot layer runs them: the rim lightens the top of every
    // frame's outline and darkens its bottom.
    BeautifySettings settings;
    settings.inset = {0.04, {1, 1, 1, 1}, true};
    settings.edge.strength = 1;
    const Image shot = solidImage(240, 160, grey);
    for (FrameStyle style : allFrameStyles)
        for (double scale : {0.05, 0.5, 1.0, 2.5}) {
            SCOPED_TRACE(std::string(rawValue(style)) + " at " + std::to_string(scale));
            settings.frame = style;
            const RenderLayout layout(shot, settings, scale);
            const Image framed = FrameRenderer::framed(style, shot, scale, layout.cornerRadius, layout.edgeWidth);
            const Image bordered = drawInset(resized(framed, layout), layout);
            const Image out = drawEdge(bordered, layout);
            ASSERT_EQ(bordered.size(), layout.sourcePixelSize);
            ASSERT_EQ(out.size(), layout.sourcePixelSize);
            const int mid = out.width() / 2, top = out.height() - 1;
            // Compared unpremultiplied: at thumbnail size the outline may cut a row in half.
            EXPECT_GT(lightness(at(out, mid, top)), lightness(at(bordered, mid, top)));
            EXPECT_LT(lightness(at(out, mid, 0)), lightness(at(bordered, mid, 0)));
        }
}

}  // namespace
}  // namespace pelmora
