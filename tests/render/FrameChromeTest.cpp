/*
 * Exercises FrameRenderer::framed, which draws a screenshot inside window, browser, stack or glass
 * chrome and hands it back unchanged for none. It also covers the helpers that framed shares: the
 * palettes, the browser bar layout, the traffic lights and the gradient builder. Chrome sizes
 * derive from a unit, the square root of the shot's area, and the output is the framed size times
 * a scale that acts as 1 when it is zero, negative or not finite. Output rows are read counting
 * from the bottom, so bars above the screen sit at larger y. Light and dark shots are cached per
 * size and shared between tests.
 */
#include "render/FrameRenderer.h"

#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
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
using platform::testing_support::premultiplied;
using testing::solidImage;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Opaque grey from an 8-bit level.
Pixel8 greyPixel(int v) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255}; }
// Grey from a 0 to 1 level with alpha, premultiplied; a double argument picks this overload, so
// greyPixel(1) is nearly black while greyPixel(1.0) is white.
Pixel8 greyPixel(double v, double alpha = 1) { return premultiplied(v, v, v, alpha); }

// A light and a dark screenshot: their average colours lie well either side of the line.
const Image& lightShot(int w, int h) {
    // Keyed by size; std::map never moves its nodes, so the returned reference stays valid as
    // later sizes are added, and each size's image is filled only when try_emplace actually
    // inserted it.
    static std::map<std::pair<int, int>, Image> made;
    auto [it, fresh] = made.try_emplace({w, h});
    if (fresh) it->second = solidImage(w, h, greyPixel(200));
    return it->second;
}
const Image& darkShot(int w, int h) {
    static std::map<std::pair<int, int>, Image> made;
    auto [it, fresh] = made.try_emplace({w, h});
    if (fresh) it->second = solidImage(w, h, greyPixel(20));
    return it->second;
}

// The bar's vertical gradient at the centre of pixel row yUp.
double barGrey(const FrameRenderer::ChromePalette& p, const Rect& bar, int yUp) {
    // t is 0 on the bar's top edge and 1 on its bottom edge, so the top row gets barTop: for a bar
    // from y 300 with height 18, row 309 gives t = (318 - 309.5) / 18, about 0.47.
    const double t = (bar.maxY() - (yUp + 0.5)) / bar.height();
    // The bar colours are treated as grey, so the red channel stands for all three.
    return p.barTop.red + (p.barBottom.red - p.barTop.red) * t;
}

TEST(FrameChrome, NoneGivesTheImageItselfWhateverTheNumbers) {
    const Image shot = lightShot(30, 20);
    // Zero, NaN and negative numbers must not matter: style none hands back the very same image.
    for (double scale : {1.0, 0.25, 3.0, 0.0, nan})
        for (double radius : {0.0, 12.0, -5.0})
            for (double hairline : {1.0, 0.0, nan})
                EXPECT_TRUE(FrameRenderer::framed(FrameStyle::none, shot, scale, radius, hairline).isSameObject(shot));
}

TEST(FrameChrome, BitmapIsTheFramedSizeAtTheSanitisedScale) {
    struct Case {
        FrameStyle style;
        int w, h;
        double scale;
        int W, H;
    };
    // 200 x 100: unit 141.42, window bar 7. 1440 x 900: unit 1138.42, window bar 59;
    // 959 x 0.5 = 479.5 rounds away from zero.
    const Case cases[] = {
        {FrameStyle::window, 1440, 900, 1, 1440, 959},
        {FrameStyle::window, 1440, 900, 0.5, 720, 480},
        {FrameStyle::window, 200, 100, 1, 200, 107},
        {FrameStyle::window, 200, 100, 0, 200, 107},
        {FrameStyle::window, 200, 100, -1, 200, 107},
        {FrameStyle::window, 200, 100, inf, 200, 107},
        {FrameStyle::window, 200, 100, nan, 200, 107},
        {FrameStyle::browser, 400, 300, 1, 400, 331},
        {FrameStyle::stack, 400, 300, 1, 400, 317},
        {FrameStyle::glass, 400, 300, 1, 418, 318},
        {FrameStyle::glass, 400, 300, 0.001, 1, 1},
    };
    // The last glass case shrinks 418 x 318 to under one pixel, and the size is held at 1 x 1
    // rather than rounding to zero.
    for (const Case& c : cases) {
        const Image out = FrameRenderer::framed(c.style, lightShot(c.w, c.h), c.scale, 10, 1);
        EXPECT_EQ(out.width(), c.W) << rawValue(c.style) << " " << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(out.height(), c.H) << rawValue(c.style) << " " << c.w << "x" << c.h << " at " << c.scale;
    }
}

// A 400 x 300 shot: unit 346.41, window bar 18, browser bar 31.
TEST(FrameChrome, WindowAndBrowserBarsSitAboveTheScreen) {
    struct Case {
        FrameStyle style;
        bool dark;
        double barHeight;
    };
    // Bar heights for a 400 x 300 shot, whose unit is sqrt(120000), about 346.41.
    const Case cases[] = {{FrameStyle::window, false, 18}, {FrameStyle::window, true, 18},
                          {FrameStyle::browser, false, 31}, {FrameStyle::browser, true, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.style)) + (c.dark ? " dark" : " light"));
        const Image& shot = c.dark ? darkShot(400, 300) : lightShot(400, 300);
        const Image out = FrameRenderer::framed(c.style, shot, 1, 0, 1);
        // The bar adds whole rows: 318 in all for window and 331 for browser.
        ASSERT_EQ(out.height(), 300 + int(c.barHeight));
        const auto& palette = FrameRenderer::ChromePalette::forVariant(c.dark);
        // Counting rows from the bottom, the bar starts at y 300, right above the 300-row screen.
        const Rect bar{0, 300, 400, c.barHeight};
        const double unit = std::sqrt(400.0 * 300);
        const FrameRenderer::BrowserBarLayout tools =
            FrameRenderer::browserBarLayout(bar, unit, 5.59 * 0.0208 * unit);
        ASSERT_TRUE(tools.field);
        // A column clear of the buttons, the icons and the field: between the field and
        // the share icon's slot.
        const double shareSlot = tools.iconCentres[3] - tools.iconSize;
        // The window bar has nothing but the lights on its left, so x 300 is already clear.
        const int x = c.style == FrameStyle::browser ? int((tools.field->maxX() + shareSlot) / 2) : 300;

        EXPECT_TRUE(near(at(out, x, 299), shot.pixel(0, 0), 1)) << "the screen reaches up to the bar";
        // Row 300, the bar's lowest, is the separator line.
        EXPECT_TRUE(near(at(out, x, 300), greyPixel(palette.separator.red), 1)) << "separator";
        // The top rows carry the outline strokes.
        for (int y = 301; y < 300 + int(c.barHeight) - 2; ++y)
            EXPECT_TRUE(near(at(out, x, y), greyPixel(barGrey(palette, bar, y)), 1)) << "bar row " << y;
        // Tolerance 0: the screen pixels must come through unchanged.
        EXPECT_TRUE(near(at(out, 5, 150), shot.pixel(5, 150), 0)) << "screen";
    }
}

TEST(FrameChrome, TrafficLightsAreCentredOnTheBarMiddle) {
    // 1440 x 900, window: diameter 23.68, centres 41.44, 80.98, 120.53 at y 929.5.
    const Image out = FrameRenderer::framed(FrameStyle::window, lightShot(1440, 900), 1, 0, 1);
    // The diameter is 0.0208 x 1138.42 = 23.68, and the centres sit 1.75, 3.42 and 5.09 diameters
    // from the left edge.
    const double centres[] = {41.44, 80.98, 120.53};
    for (size_t i = 0; i < 3; ++i) {
        const auto& light = FrameRenderer::trafficLights()[i];
        const auto mid = [](double a, double b) { return (a + b) / 2; };
        const Pixel8 expected = premultiplied(mid(light.top.red, light.bottom.red), mid(light.top.green, light.bottom.green),
                                              mid(light.top.blue, light.bottom.blue), 1);
        EXPECT_TRUE(near(at(out, int(centres[i]), 929), expected, 2)) << "light " << i;
    }
    // Beyond the third light's right edge (132.37) lies the bar again.
    const Rect bar{0, 900, 1440, 59};
    EXPECT_TRUE(near(at(out, 134, 929), greyPixel(barGrey(FrameRenderer::ChromePalette::light(), bar, 929)), 1));

    auto ctx = platform::testing_support::context(20, 20);
    // The return value is the third light's right edge, 120.53 + 11.84 = 132.37; the second call
    // shows it is measured from the bar's left edge: -7 plus 5.59 diameters of 2.08.
    EXPECT_NEAR(FrameRenderer::drawTrafficLights(ctx, bar, 1138.42), 132.37, 0.01);
    EXPECT_NEAR(FrameRenderer::drawTrafficLights(ctx, {-7, 0, 10, 10}, 100), -7 + 5.59 * 2.08, 1e-9);
}

TEST(FrameChrome, VariantFollowsTheAverageLuminance) {
    // Grey 117 has luminance 0.178, grey 118 0.181.
    struct Case {
        Pixel8 colour;
        bool dark;
    };
    // The variant turns dark below a threshold between 0.178 and 0.181; pure yellow reads as light
    // and a dark blue as dark.
    const Case cases[] = {{greyPixel(117), true}, {greyPixel(118), false}, {greyPixel(20), true},
                          {{255, 255, 0, 255}, false}, {{0, 0, 200, 255}, true}};
    for (const Case& c : cases) {
        const Image out = FrameRenderer::framed(FrameStyle::window, solidImage(200, 100, c.colour), 1, 0, 1);
        const auto& palette = FrameRenderer::ChromePalette::forVariant(c.dark);
        // Row 100 is the separator just above the 100-row screen, and its colour identifies the
        // variant.
        EXPECT_TRUE(near(at(out, 150, 100), greyPixel(palette.separator.red), 1)) << c.colour;
    }
}

TEST(FrameChrome, OutlineIsHairlineWideAndCornersFollowTheRadius) {
    struct Case {
        const char* name;
        bool dark;
        double scale, hairline;
        int outlinePixels;   // output columns covered by the outer stroke
    };
    const Case cases[] = {
        {"one pixel", false, 1, 1, 1}, {"two pixels", false, 1, 2, 2}, {"zero", false, 1, 0, 1},
        {"negative", false, 1, -2, 1}, {"NaN", false, 1, nan, 1},      {"scale 2", false, 2, 2, 2},
        {"dark", true, 1, 1, 1},
    };
    // Hairlines of zero, negative or NaN width fall back to one pixel, and the width counts output
    // pixels: hairline 2 at scale 2 still covers two columns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int v = c.dark ? 20 : 200;
        const Image out =
            FrameRenderer::framed(FrameStyle::window, c.dark ? darkShot(200, 100) : lightShot(200, 100), c.scale, 0, c.hairline);
        // Mid-height of the screen, which spans rows 0 to 100 times the scale.
        const int y = int(50 * c.scale);
        // The outer stroke is black at this opacity over the screen, so a covered column reads v x
        // (1 - alpha): 200 x 0.78 = 156 for the light shot.
        const double alpha = c.dark ? 0.7 : 0.22;
        for (int x = 0; x < c.outlinePixels; ++x)
            EXPECT_TRUE(near(at(out, x, y), greyPixel(v / 255.0 * (1 - alpha)), 1)) << "column " << x;
        // The dark variant adds a white highlight one line further in.
        const double inner = c.dark ? v / 255.0 + (1 - v / 255.0) * 0.16 : v / 255.0;
        EXPECT_TRUE(near(at(out, c.outlinePixels, y), greyPixel(inner), 1));
        // Three stroke widths in, only the screen remains, unchanged.
        EXPECT_TRUE(near(at(out, 3 * c.outlinePixels, y), greyPixel(v), 0));
    }

    const Image rounded = FrameRenderer::framed(FrameStyle::window, lightShot(200, 100), 1, 20, 1);
    // Radius 20 cuts away the corner pixels at the bottom-left and top-right of the 200 x 107
    // frame, while the centre stays opaque.
    EXPECT_EQ(at(rounded, 0, 0).a, 0);
    EXPECT_EQ(at(rounded, 199, 106).a, 0);
    EXPECT_EQ(at(rounded, 100, 50).a, 255);
    // A negative radius gives square, opaque corners.
    const Image square = FrameRenderer::framed(FrameStyle::window, lightShot(200, 100), 1, -5, 1);
    EXPECT_EQ(at(square, 0, 0).a, 255);
    EXPECT_EQ(at(square, 199, 106).a, 255);
}

// A 400 x 300 shot: drop 17, screen at y 17; back sheet (32, 0, 336, 300), middle sheet
// (16, 8.5, 368, 300). The shadow reaches 0.012 u = 4.2 pixels below a sheet, moved down 1.
TEST(FrameChrome, StackSheetsPeekOutBelowTheScreen) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Image& shot = dark ? darkShot(400, 300) : lightShot(400, 300);
        const Image out = FrameRenderer::framed(FrameStyle::stack, shot, 1, 0, 1);
        // 300 screen rows plus the 17-row drop below them.
        ASSERT_EQ(out.height(), 317);
        EXPECT_TRUE(near(at(out, 200, 3), greyPixel(dark ? 0.17 : 0.84), 2)) << "back sheet";
        EXPECT_TRUE(near(at(out, 200, 12), greyPixel(dark ? 0.22 : 0.92), 2)) << "middle sheet";
        EXPECT_TRUE(near(at(out, 200, 160), shot.pixel(0, 0), 0)) << "screen";
        // x 24 is left of the back sheet, which starts at 32, and row 3 is below the middle sheet,
        // which starts at 8.5.
        EXPECT_TRUE(near(at(out, 24, 3), {0, 0, 0, 0}, 1)) << "beside the sheets";
        // Rims: one line along each sheet's edge, black in the light variant, white in the dark.
        const double g = dark ? 1 : 0;
        const double sheet = dark ? 0.17 : 0.84;
        // Row 0 is the back sheet's outer edge, its colour mixed 10% of the way toward black or
        // white.
        EXPECT_TRUE(near(at(out, 200, 0), greyPixel(sheet + (g - sheet) * 0.1), 2)) << "back sheet rim";
        const double screen = shot.pixel(0, 0).r / 255.0;
        // Column 0 is the screen's left edge.
        EXPECT_TRUE(near(at(out, 0, 160), greyPixel(screen + (g - screen) * 0.1), 1)) << "screen rim";
        // The screen's opaque plate casts its shadow onto the middle sheet just below it.
        EXPECT_LT(at(out, 200, 15).r + 3, greyPixel(dark ? 0.22 : 0.92).r);
    }
}

// A 400 x 300 shot: margin 9, framed 418 x 318; the shadow reaches about 6 pixels.
TEST(FrameChrome, GlassPlateIsTranslucentAndShadedBelowTheScreen) {
    struct Case {
        bool dark;
        double top, bottom;   // plate alphas
    };
    // The plate's alpha runs from top on the frame's top row to bottom on its bottom row.
    for (const Case& c : {Case{false, 0.55, 0.28}, Case{true, 0.22, 0.08}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        const Image& shot = c.dark ? darkShot(400, 300) : lightShot(400, 300);
        const Image out = FrameRenderer::framed(FrameStyle::glass, shot, 1, 0, 1);
        ASSERT_EQ(out.width(), 418);
        ASSERT_EQ(out.height(), 318);
        // The plate's top band, clear of the rims and the shadow.
        const int y = 313;
        // t is 0 at the top row and 1 at the bottom: row 313 gives 4.5 / 318, about 0.014, so it
        // is almost the top alpha.
        const double t = (318 - (y + 0.5)) / 318;
        // x 209 is the middle of the 418-pixel width, and the plate is premultiplied white.
        EXPECT_TRUE(near(at(out, 209, y), greyPixel(1, c.top + (c.bottom - c.top) * t), 1));
        EXPECT_TRUE(near(at(out, 209, 150), shot.pixel(0, 0), 0)) << "screen";
        // Below the screen the shadow darkens the plate: no longer white.
        const Pixel8 shaded = at(out, 209, 7);
        // Premultiplied white has red equal to alpha, so red well below alpha shows darkening; row
        // 7 lies under the screen, which starts at the 9-pixel margin.
        EXPECT_LT(shaded.r + 4, shaded.a) << shaded;
    }
    // Corners follow the radius on the plate; the screen's are at least 0.45 of it.
    const Image round = FrameRenderer::framed(FrameStyle::glass, lightShot(400, 300), 1, 40, 1);
    // Radius 40 makes the plate's corner pixel fully transparent.
    EXPECT_EQ(at(round, 0, 0).a, 0);
    // Inner radius max(40 - 9, 18) = 31: the screen's corner pixel shows the plate.
    const Pixel8 screenCorner = at(round, 9, 9);
    // The plate is translucent, so a corner pixel that shows it cannot be opaque.
    EXPECT_LT(screenCorner.a, 255) << screenCorner;
}

TEST(FrameChrome, EveryStyleAndVariantRendersFromThumbnailToExportScale) {
    const FrameStyle styles[] = {FrameStyle::window, FrameStyle::browser, FrameStyle::stack, FrameStyle::glass};
    for (FrameStyle style : styles)
        for (bool dark : {false, true})
            for (double scale : {0.02, 0.1, 0.5, 1.0, 3.0}) {
                SCOPED_TRACE(std::string(rawValue(style)) + (dark ? " dark at " : " light at ") + std::to_string(scale));
                const Image& shot = dark ? darkShot(240, 160) : lightShot(240, 160);
                const FrameGeometry g = FrameRenderer::geometry(shot.size(), style);
                // Radius and hairline scale with the output so each scale is drawn alike, and the
                // hairline never drops below one pixel.
                const Image out = FrameRenderer::framed(style, shot, scale, 12 * scale, std::max(1.0, std::round(scale)));
                EXPECT_EQ(out.width(), std::max(1, int(std::round(g.framedSize.width * scale))));
                EXPECT_EQ(out.height(), std::max(1, int(std::round(g.framedSize.height * scale))));
                // At tiny scales the scaled centre can land on or past the last column or row, so
                // it is clamped into the image.
                const int cx = std::min(out.width() - 1, int(g.screenRect.midX() * scale));
                const int cy = std::min(out.height() - 1, int(g.screenRect.midY() * scale));
                // Something must be drawn at the screen's centre at every scale.
                EXPECT_GT(at(out, cx, cy).a, 0);
            }
    // Degenerate shots still frame.
    for (FrameStyle style : styles) {
        EXPECT_EQ(FrameRenderer::framed(style, lightShot(1, 1), 1, 0, 1).width(), 1);
        // This tall, thin shot scales to about half a pixel wide before any chrome is added.
        EXPECT_NO_THROW(FrameRenderer::framed(style, lightShot(10, 10000), 0.05, 0, 1));
    }
}

TEST(FrameChrome, BitmapThatCannotBeMadeIsAnError) {
    // 400 x 318 glass at these scales: too wide a row for a bitmap, and beyond any integer.
    for (double scale : {1.5e6, 1e8}) {
        try {
            FrameRenderer::framed(FrameStyle::glass, lightShot(400, 300), scale, 0, 1);
            // Reached only when framed returns instead of throwing.
            ADD_FAILURE() << "no error at scale " << scale;
        } catch (const RenderError& e) {
            // The error carries the requested size before rounding: 418 x scale by 318 x scale.
            EXPECT_EQ(e, RenderError::contextCreationFailed({418 * scale, 318 * scale})) << e.what();
        }
    }
}

TEST(FrameChrome, GradientSpreadsColoursEvenly) {
    // No colours give no gradient.
    EXPECT_FALSE(FrameRenderer::gradient({}));
    const auto g = FrameRenderer::gradient({{1, 0, 0, 1}, {0, 1, 0, 0.5}, {0, 0, 1, 1}});
    ASSERT_TRUE(g);
    ASSERT_EQ(g->stops.size(), 3u);
    // Three colours are spaced at 0, 0.5 and 1, and each keeps its own alpha.
    EXPECT_EQ(g->stops[1].location, 0.5);
    EXPECT_EQ(g->stops[1].color, (platform::Color{0, 1, 0, 0.5}));
    EXPECT_EQ(g->stops[2].location, 1);
}

}  // namespace
}  // namespace pelmora
