#include "render/WindowMargin.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "render/BalanceEdges.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using namespace pelmora::testing;
using platform::Image;
using platform::Pixel8;
using platform::PixelDepth;
using platform::Rect;

// A window capture as desktops make them: a 320 × 210 window with rounded corners at
// (40, 30), its busy content opaque, over a soft black shadow cast 12 pixels downward that
// has faded out by the edges of the 400 × 300 shot.
constexpr int shotWidth = 400, shotHeight = 300;
constexpr double windowLeft = 40, windowTop = 30, windowWidth = 320, windowHeight = 210;
constexpr double windowRadius = 16, shadowDrop = 12, shadowSigma = 10, shadowStrength = 0.45;

// Distance from (x, y) to a rounded rectangle, 0 inside it.
double outside(double x, double y, double left, double top, double width, double height, double radius) {
    const double dx = std::max({left + radius - x, x - (left + width - radius), 0.0});
    const double dy = std::max({top + radius - y, y - (top + height - radius), 0.0});
    return std::max(0.0, std::hypot(dx, dy) - radius);
}

// Share of the pixel covered by the window. Its straight edges lie on whole pixels, so only
// the pixels near its rounded corners are sampled, 8 × 8 times.
double windowCoverage(int x, int y) {
    const bool nearCorner = (x < windowLeft + windowRadius || x >= windowLeft + windowWidth - windowRadius) &&
                            (y < windowTop + windowRadius || y >= windowTop + windowHeight - windowRadius);
    if (!nearCorner) {
        return inside(x, y, int(windowLeft), int(windowTop), int(windowLeft + windowWidth),
                      int(windowTop + windowHeight))
                   ? 1
                   : 0;
    }
    int hits = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (outside(x + (i + 0.5) / 8, y + (j + 0.5) / 8, windowLeft, windowTop, windowWidth, windowHeight,
                        windowRadius) == 0)
                ++hits;
    return hits / 64.0;
}

// The premultiplied pixel at (x, y) in levels 0 to 1: content over shadow.
void capturePixel(int x, int y, double (&out)[4]) {
    const double d = outside(x + 0.5, y + 0.5, windowLeft, windowTop + shadowDrop, windowWidth, windowHeight,
                             windowRadius);
    const double shadow = shadowStrength * std::exp(-d * d / (2 * shadowSigma * shadowSigma));
    const double cover = windowCoverage(x, y);
    const Pixel8 content = noise(x, y);
    const double colour[3] = {content.r / 255.0, content.g / 255.0, content.b / 255.0};
    for (int c = 0; c < 3; ++c) out[c] = colour[c] * cover;
    out[3] = cover + shadow * (1 - cover);
}

Image deepWindowCapture() {
    return makeDeepImage(shotWidth, shotHeight, [](int x, int y) {
        double p[4];
        capturePixel(x, y, p);
        auto level = [](double v) { return std::uint16_t(std::lround(v * 65535)); };
        return Pixel16{level(p[0]), level(p[1]), level(p[2]), level(p[3])};
    });
}

Image windowCapture() { return *deepWindowCapture().toEightBit(); }

const Rect window(windowLeft, windowTop, windowWidth, windowHeight);

TEST(WindowMargin, FindsTheOpaqueWindowInsideItsShadowAtEitherDepth) {
    const Image capture = windowCapture();
    // The fixture is what it claims: the shadow is visible beside the window and fades out.
    ASSERT_GT(capture.pixel(200, 245).a, 60);
    ASSERT_LT(capture.pixel(200, 299).a, 3);
    ASSERT_LT(capture.pixel(41, 31).a, 255);
    EXPECT_EQ(opaqueWindowRect(capture), window);
    EXPECT_EQ(opaqueWindowRect(deepWindowCapture()), window);
}

TEST(WindowMargin, LeavesShotsThatAreNotAWindowInAMarginAlone) {
    const Pixel8 halfClear{40, 40, 40, 128};
    const auto inWindow = [](int x, int y) { return inside(x, y, 40, 30, 360, 240); };
    struct Case {
        const char* name;
        Image image;
    };
    const Case cases[] = {
        {"opaque to the edges", makeImage(300, 200, noise)},
        {"half clear everywhere", solidImage(300, 200, halfClear)},
        {"one pixel", solidImage(1, 1, black)},
        {"one clear pixel", solidImage(1, 1, clear)},
        {"clear", solidImage(300, 200, clear)},
        // The window runs out of the shot on the right: no margin on that side.
        {"margin on three sides", makeImage(400, 300, [](int x, int y) {
             return inside(x, y, 40, 30, 400, 240) ? noise(x, y) : clear;
         })},
        // A see-through surround that does not fade out is part of the picture.
        {"half clear round a box", makeImage(400, 300, [&](int x, int y) {
             return inWindow(x, y) ? noise(x, y) : halfClear;
         })},
        // A see-through hole in the middle of the box.
        {"box with a hole", makeImage(400, 300, [&](int x, int y) {
             return inWindow(x, y) && !inside(x, y, 190, 130, 200, 140) ? noise(x, y) : clear;
         })},
        // An opaque disc: its corners are cut far deeper than any window's.
        {"disc", makeImage(400, 300, [](int x, int y) {
             return std::hypot(x + 0.5 - 200, y + 0.5 - 150) < 120 ? noise(x, y) : clear;
         })},
        // A small opaque patch on a clear shot.
        {"small patch", makeImage(400, 300, [](int x, int y) {
             return inside(x, y, 150, 100, 250, 200) ? noise(x, y) : clear;
         })},
    };
    for (const Case& c : cases) EXPECT_EQ(opaqueWindowRect(c.image), std::nullopt) << c.name;
}

TEST(WindowMargin, AcceptsSquareCornersAndAClearMarginWithoutShadow) {
    const Image image = makeImage(400, 300, [](int x, int y) {
        return inside(x, y, 40, 30, 360, 240) ? noise(x, y) : clear;
    });
    EXPECT_EQ(opaqueWindowRect(image), Rect(40, 30, 320, 210));
}

TEST(BalanceEdges, TrimsAWindowCaptureToTheWindowBeforeAnyOtherBalancing) {
    for (const Image& capture : {windowCapture(), deepWindowCapture()}) {
        EXPECT_EQ(balancePlan(capture), (BalancePlan{window, 0, 0, {}, true}));
        const Image result = balanceEdges(capture);
        ASSERT_EQ(result.width(), 320);
        ASSERT_EQ(result.height(), 210);
        EXPECT_EQ(result.depth(), capture.depth());
        for (auto [x, y] : {std::pair{0, 105}, {160, 0}, {319, 105}, {160, 209}, {160, 105}}) {
            EXPECT_EQ(result.pixel(x, y), capture.pixel(x + 40, y + 30)) << x << "," << y;
        }
        // Only the rounded corners keep a little of the shadow.
        EXPECT_LT(result.pixel(0, 0).a, 255);
    }
}

}  // namespace
}  // namespace pelmora
