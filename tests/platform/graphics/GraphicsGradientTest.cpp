/*
 * Checks the gradients GraphicsContext draws against colours worked out at pixel centres. Each
 * component, alpha included, runs linearly between stops and is premultiplied only afterwards,
 * unlike Qt's default. Extension flags decide whether the areas before the start and past the end
 * are painted. Colour follows the projection onto the gradient line, the current transform and the
 * radius between two circles. Gradients are dithered: dark slow ramps must show no steps and must
 * average to the exact level over small blocks. Output must be byte-identical across draws, with
 * or without a full clip, and for large gradients shaded in bands.
 */
#include <cmath>
#include <cstring>

#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

// Opaque red at 0 to fully transparent blue at 1.
const Gradient redToClearBlue{{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}}};

TEST(GraphicsGradient, InterpolatesEachComponentWhereQtInterpolatesPremultiplied) {
    // Qt's default, for the record: halfway from opaque red to clear blue is red at half alpha.
    QImage plain(100, 1, QImage::Format_RGBA8888_Premultiplied);
    plain.fill(0);
    {
        QLinearGradient ramp(0, 0, 100, 0);
        EXPECT_EQ(ramp.interpolationMode(), QGradient::ColorInterpolation);
        ramp.setStops({{0, QColor(255, 0, 0, 255)}, {1, QColor(0, 0, 255, 0)}});
        QPainter p(&plain);
        p.fillRect(QRectF(0, 0, 100, 1), ramp);
    }
    // Once premultiplied, the clear blue stop contributes nothing, so Qt's halfway pixel carries
    // no blue.
    const QColor qtMiddle = QColor::fromRgba(plain.pixel(50, 0));
    EXPECT_NEAR(qtMiddle.blue(), 0, 1);

    // Ours: each of red, green, blue and alpha runs linearly, then the colour is stored premultiplied.
    GraphicsContext ctx = context(100, 1);
    ctx.drawLinearGradient(redToClearBlue, {0, 0}, {100, 0}, GradientExtension::both());
    const Image out = image(ctx);
    for (int x : {0, 13, 25, 50, 75, 99}) {
        // Pixel 50 is sampled at its centre, t = 0.505, so it is expected as premultiplied (0.495,
        // 0, 0.505, 0.495).
        const double t = (x + 0.5) / 100;
        EXPECT_TRUE(near(at(out, x, 0), premultiplied(1 - t, 0, t, 1 - t), 2)) << x;
    }
}

TEST(GraphicsGradient, PaintsBeforeAndAfterOnlyWhenExtendedThere) {
    const Gradient redToBlue{{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
    struct Case { GradientExtension extension; bool before, after; };
    for (const Case c : {Case{GradientExtension::both(), true, true}, Case{GradientExtension::none(), false, false},
                         Case{{true, false}, true, false}, Case{{false, true}, false, true}}) {
        GraphicsContext ctx = context(100, 2);
        ctx.setFillColor(green);
        ctx.fillRect({0, 0, 100, 2});
        // The ramp runs from x 20 to 80. Pixel 5 lies before it and pixel 95 after it, so they
        // show red or blue only when extended on that side, and the green underneath otherwise.
        // Pixel 49 is always painted, at t = 29.5 / 60 ≈ 0.49.
        ctx.drawLinearGradient(redToBlue, {20, 0}, {80, 0}, c.extension);
        const Image out = image(ctx);
        const Pixel8 greenPixel{0, 255, 0, 255}, redPixel{255, 0, 0, 255}, bluePixel{0, 0, 255, 255};
        EXPECT_EQ(at(out, 5, 1), c.before ? redPixel : greenPixel);
        EXPECT_EQ(at(out, 95, 0), c.after ? bluePixel : greenPixel);
        EXPECT_TRUE(near(at(out, 49, 0), premultiplied((80 - 49.5) / 60, 0, (49.5 - 20) / 60, 1), 2));
    }
}

TEST(GraphicsGradient, ColourFollowsTheProjectionOntoTheGradientLine) {
    // A diagonal ramp from the top-left corner to the bottom-right corner.
    const Gradient blackToWhite{{{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
    GraphicsContext ctx = context(40, 40);
    ctx.drawLinearGradient(blackToWhite, {0, 40}, {40, 0}, GradientExtension::both());
    const Image out = image(ctx);
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 40; x += 5) {
            // Projects the pixel centre onto the line from (0,40) to (40,0). Its direction is (40,
            // −40) and its squared length 3200, so the centre point (20,20) gives t = 0.5.
            const double t = ((x + 0.5) * 40 + (40 - (y + 0.5)) * 40) / (2 * 40.0 * 40.0);
            EXPECT_TRUE(near(at(out, x, y), premultiplied(t, t, t, 1), 2)) << x << "," << y;
        }
}

TEST(GraphicsGradient, FollowsTheCurrentTransform) {
    const Gradient blackToWhite{{{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
    GraphicsContext ctx = context(100, 1);
    ctx.scale(2, 1);
    ctx.drawLinearGradient(blackToWhite, {0, 0}, {50, 0}, GradientExtension::both());
    const Image out = image(ctx);
    // With x scaled by 2, the user ramp 0..50 spans device 0..100, so device pixel x reads t = (x
    // + 0.5) / 100.
    for (int x : {10, 50, 90}) EXPECT_TRUE(near(at(out, x, 0), premultiplied((x + 0.5) / 100, (x + 0.5) / 100, (x + 0.5) / 100, 1), 2));
}

// The glow: white from alpha s at the centre through 0.28 s at 55 % to nothing at the radius.
TEST(GraphicsGradient, RadialGlowFadesToNothingAtItsRadius) {
    const double s = 0.4, grey = 0.2;
    const Gradient glow{{{0, {1, 1, 1, s}}, {0.55, {1, 1, 1, 0.28 * s}}, {1, {1, 1, 1, 0}}}};
    GraphicsContext ctx = context(100, 100);
    ctx.setFillColor({grey, grey, grey, 1});
    ctx.fillRect({0, 0, 100, 100});
    ctx.drawRadialGradient(glow, {50, 50}, 0, {50, 50}, 40, GradientExtension::none());
    const Image out = image(ctx);
    // Repeats the stops: alpha falls linearly from s to 0.28 s over t 0..0.55, then to 0 at t = 1.
    // Beyond that the none extension leaves the grey showing.
    auto alphaAt = [&](double t) {
        if (t >= 1) return 0.0;
        if (t <= 0.55) return s + (0.28 * s - s) * t / 0.55;
        return 0.28 * s * (1 - (t - 0.55) / 0.45);
    };
    for (int x : {50, 55, 62, 71, 80, 88, 89, 95})
        for (int y : {50, 57}) {
            const double t = std::hypot(x + 0.5 - 50, y + 0.5 - 50) / 40;
            const double a = alphaAt(t);
            // White at alpha a over opaque grey gives a + grey · (1 − a) in each channel; at t = 0
            // that is 0.4 + 0.2 · 0.6 = 0.52.
            const double v = a + grey * (1 - a);
            EXPECT_TRUE(near(at(out, x, y), premultiplied(v, v, v, 1), 2)) << x << "," << y;
        }
}

TEST(GraphicsGradient, RadialWithoutExtensionLeavesTheOutsideAlone) {
    const Gradient redToBlue{{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
    struct Case { GradientExtension extension; Pixel8 outside, insideStart; };
    const Pixel8 greenPixel{0, 255, 0, 255}, redPixel{255, 0, 0, 255}, bluePixel{0, 0, 255, 255};
    for (const Case c : {Case{GradientExtension::none(), greenPixel, greenPixel},
                         Case{GradientExtension::both(), bluePixel, redPixel}}) {
        GraphicsContext ctx = context(60, 60);
        ctx.setFillColor(green);
        ctx.fillRect({0, 0, 60, 60});
        // The circles share a centre and have radii 10 and 25. Without extension only the ring
        // between them is painted, so the corner and the centre stay green. Extended, the centre
        // takes the start colour and the corner the end colour.
        ctx.drawRadialGradient(redToBlue, {30, 30}, 10, {30, 30}, 25, c.extension);
        const Image out = image(ctx);
        EXPECT_EQ(at(out, 2, 2), c.outside);
        EXPECT_EQ(at(out, 30, 30), c.insideStart);
        // Halfway between the circles.
        const double t = (std::hypot(47.5 - 30, 0.5) - 10) / 15;
        // The centre of pixel (47,30) lies about 17.51 from (30,30), which gives t ≈ 0.50.
        EXPECT_TRUE(near(at(out, 47, 30), premultiplied(1 - t, 0, t, 1), 2));
    }
}

// A dark backdrop ramp as a real shot shows it: levels 14 to 50 over 700 rows, which
// rounded straight to 8 bits would stand in steps about 20 rows high.
constexpr int rampWidth = 64, rampHeight = 700;
constexpr double rampTop = 14, rampBottom = 50;

// Level 50 sits at y = 0, the bottom in the context's y-up space, and level 14 at the top. When
// clipped is set, the same draw is composited through a clip covering the whole bitmap.
Image darkRamp(bool clipped) {
    const Gradient ramp{{{0, {rampBottom / 255, rampBottom / 255, rampBottom / 255, 1}},
                         {1, {rampTop / 255, rampTop / 255, rampTop / 255, 1}}}};
    GraphicsContext ctx = context(rampWidth, rampHeight);
    if (clipped) ctx.clipToRect({0, 0, rampWidth, rampHeight});
    ctx.drawLinearGradient(ramp, {0, 0}, {0, rampHeight}, GradientExtension::both());
    return image(ctx);
}

// The exact level of row y (top first) of the ramp.
double rampLevel(int row) { return rampTop + (rampBottom - rampTop) * (row + 0.5) / rampHeight; }

// Compares only width × 4 bytes of each row, so bytes past a row's pixels are ignored.
bool sameBytes(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

TEST(GraphicsGradient, SlowDarkRampHasNoStepsAndNoNeighboursMoreThanALevelApart) {
    for (const bool clipped : {false, true}) {
        const Image out = darkRamp(clipped);
        // Neighbouring rows may differ by at most one level, and every pixel must be opaque and
        // grey.
        for (int y = 0; y + 1 < rampHeight; ++y)
            for (int x = 0; x < rampWidth; ++x) {
                const Pixel8 p = out.pixel(x, y), below = out.pixel(x, y + 1);
                ASSERT_EQ(p.a, 255);
                ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
                ASSERT_LE(std::abs(int(below.r) - int(p.r)), 1) << x << "," << y << " clipped " << clipped;
            }
        // Every band of eight rows averages to the exact ramp: no step is left to see.
        for (int top = 0; top + 8 <= rampHeight; top += 8) {
            // The level climbs 36 over 700 rows, about 0.05 a row, so an 8-row band spans about
            // 0.4 levels. Its mean over 512 pixels must come within 0.1 of the exact mean, which a
            // band rounded to one level throughout could miss by up to 0.5.
            double sum = 0, exact = 0;
            for (int y = top; y < top + 8; ++y) {
                exact += rampLevel(y) * rampWidth;
                for (int x = 0; x < rampWidth; ++x) sum += out.pixel(x, y).r;
            }
            EXPECT_NEAR(sum / (8 * rampWidth), exact / (8 * rampWidth), 0.1) << top << " clipped " << clipped;
        }
    }
}

TEST(GraphicsGradient, DitheredRampGivesTheSameBytesEveryTimeClippedOrNot) {
    const Image first = darkRamp(false);
    EXPECT_TRUE(sameBytes(first, darkRamp(false)));
    // Composited through a clip the pattern stays tied to the pixel positions.
    EXPECT_TRUE(sameBytes(first, darkRamp(true)));
}

TEST(GraphicsGradient, LargeGradientsBlendInBandsWithoutSeams) {
    // Over a million pixels are shaded a band at a time; clipped, they are blended through
    // the band masks, unclipped they are written whole. Both give the same bytes.
    const Gradient ramp{{{0, {0.1, 0.05, 0.2, 1}}, {1, {0.3, 0.2, 0.1, 1}}}};
    // 1200 × 900 gives 1,080,000 pixels. A clip over the whole bitmap leaves nothing outside it,
    // so any byte difference between the two draws marks a seam between bands.
    auto draw = [&](bool clipped) {
        GraphicsContext ctx = context(1200, 900);
        if (clipped) ctx.clipToRect({0, 0, 1200, 900});
        ctx.drawLinearGradient(ramp, {0, 0}, {300, 900}, GradientExtension::both());
        return image(ctx);
    };
    EXPECT_TRUE(sameBytes(draw(false), draw(true)));
}

TEST(GraphicsGradient, OtherBlendModesCompositeTheDitheredGradient) {
    const Gradient redToBlue{{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
    GraphicsContext ctx = context(100, 2);
    ctx.setFillColor(green);
    ctx.fillRect({0, 0, 50, 2});
    ctx.setBlendMode(BlendMode::sourceAtop);
    ctx.drawLinearGradient(redToBlue, {0, 0}, {100, 0}, GradientExtension::both());
    const Image out = image(ctx);
    // source-atop paints only where the destination has alpha. Pixel 20, over the green half,
    // becomes the gradient at t = 0.205, while pixel 80, over empty canvas, stays empty.
    EXPECT_TRUE(near(at(out, 20, 0), premultiplied(1 - 20.5 / 100, 0, 20.5 / 100, 1), 1));
    EXPECT_EQ(at(out, 80, 0), (Pixel8{0, 0, 0, 0}));
}

TEST(GraphicsGradient, FaintGlowOnADarkBackdropIsDithered) {
    // White from alpha 0.15 at the centre to nothing 600 pixels out, over level 20.
    const Gradient glow{{{0, {1, 1, 1, 0.15}}, {1, {1, 1, 1, 0}}}};
    // Over level 20 the glow adds 235 · alpha levels, about 35 in all across 600 pixels, so
    // undithered output would hold each level for about 17 pixels.
    const double ground = 20.0 / 255;
    GraphicsContext ctx = context(640, 16);
    ctx.setFillColor({ground, ground, ground, 1});
    ctx.fillRect({0, 0, 640, 16});
    ctx.drawRadialGradient(glow, {0, 8}, 0, {0, 8}, 600, GradientExtension::none());
    const Image out = image(ctx);
    // Horizontally adjacent pixels may differ by at most one level anywhere along the glow.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x + 1 < 640; ++x)
            ASSERT_LE(std::abs(int(out.pixel(x + 1, y).r) - int(out.pixel(x, y).r)), 1) << x << "," << y;
    // Blocks of 8 × 8 pixels along the radius average to the exact colour.
    for (int left = 0; left + 8 <= 600; left += 40) {
        // Blocks start every 40 pixels and take rows 4..12, the middle of the bitmap; each block's
        // mean over 64 pixels must come within 0.1 of the exact mean.
        double sum = 0, exact = 0;
        for (int y = 4; y < 12; ++y)
            for (int x = left; x < left + 8; ++x) {
                sum += out.pixel(x, y).r;
                // The glow centre is (0, 8) in y-up space, so the radius runs from the pixel
                // centre (x + 0.5, y + 0.5) to that point.
                const double alpha = 0.15 * (1 - std::hypot(x + 0.5, y + 0.5 - 8) / 600);
                exact += 255 * (alpha + 20.0 / 255 * (1 - alpha));
            }
        EXPECT_NEAR(sum / 64, exact / 64, 0.1) << left;
    }
}

}  // namespace
}  // namespace pelmora::platform
