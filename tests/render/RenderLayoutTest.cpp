/*
 * Checks RenderLayout, which turns a screenshot size, the beautify settings, an output scale and
 * an optional aspect into every measurement a render needs: canvas, shot position, shadow casts,
 * glow, focus area, border, frame box and the canvas limit. Most tests start from example(), a
 * flat shot with padding and the standard shadow on a 1000 × 600 source, and trace numbers out of
 * it. Static helpers such as shadowCastsFor, tiltOffset, glowLayout, focusLayout and insetPixels
 * are tested on their own and through the constructor. Validation, the 20000-pixel limit and the
 * clamping of non-finite settings are checked through errorOf, which catches the thrown
 * RenderError.
 */
#include "render/RenderLayout.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

#include "render/FrameGeometry.h"
#include "render/RenderError.h"

namespace pelmora {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The worked example: a flat shot with padding and the standard shadow, no border.
BeautifySettings example() {
    BeautifySettings s;
    s.padding = 0.1;
    s.cornerRadius = 0.12;
    s.shadow = {0.45, 0.05, 0.022};
    s.tilt = TiltSettings::flat();
    s.frame = FrameStyle::none;
    // A zero inset width turns the border off, so the source pixel size equals the shot.
    s.inset.width = 0;
    return s;
}

const Size exampleShot{1000, 600};

// Runs `body` and returns the RenderError it throws (failing the test when it throws none).
template <typename F>
std::optional<RenderError> errorOf(F&& body) {
    try {
        body();
    } catch (const RenderError& e) {
        return e;
    }
    // Reached only when body returns without throwing.
    ADD_FAILURE() << "no RenderError thrown";
    return std::nullopt;
}

TEST(RenderLayout, WorkedExample) {
    // Padding 0.1 × 1000 = 100 plus the shadow margin of 102 puts the shot 202 in from each side,
    // giving 1000 + 404 = 1404 and 600 + 404 = 1004. The corner radius is 0.12 of half the shorter
    // side, 0.12 × 300 = 36.
    const RenderLayout L(exampleShot, example(), 1);
    EXPECT_EQ(L.sourcePixelSize, (Size{1000, 600}));
    EXPECT_EQ(L.cornerRadius, 36);
    EXPECT_EQ(L.canvasSize, (Size{1404, 1004}));
    EXPECT_EQ(L.shotRect, (Rect{202, 202, 1000, 600}));
    // The screen fills the whole box because there is no frame and no border.
    EXPECT_EQ(L.screenRect, (Rect{0, 0, 1000, 600}));
    EXPECT_FALSE(L.projection.has_value());

    ASSERT_EQ(L.shadowCasts.size(), 2u);
    const ShadowCast& wide = L.shadowCasts[0];
    const ShadowCast& contact = L.shadowCasts[1];
    // The wide cast drops 0.022 × 1000 = 22, where negative y means down. The contact cast drops a
    // quarter of that, 5.5.
    EXPECT_EQ(wide.offset, (Size{0, -22}));
    EXPECT_NEAR(wide.blur, 80, 1e-9);
    // The alphas are the shadow opacity 0.45 times 0.7 and times 0.5.
    EXPECT_NEAR(wide.color.alpha, 0.315, 1e-12);
    EXPECT_EQ(contact.offset, (Size{0, -5.5}));
    EXPECT_NEAR(contact.blur, 11, 1e-9);
    EXPECT_NEAR(contact.color.alpha, 0.225, 1e-12);

    // The radius is 0.75 of the shot's diagonal, 0.75 × 1166.19 ≈ 874.64. The centre is the shot's
    // centre, 202 + 500 and 202 + 300.
    EXPECT_NEAR(L.glow.radius, 874.64, 0.005);
    EXPECT_EQ(L.glow.center, (Point{702, 502}));
    EXPECT_EQ(L.glow.strength, 0.16);

    ASSERT_TRUE(L.focus.has_value());
    EXPECT_EQ(L.focus->area, (Rect{250, 180, 500, 240}));
    EXPECT_EQ(L.focus->shape, FocusSettings::Shape::rectangle);
    EXPECT_NEAR(L.focus->feather, 6, 1e-12);
    EXPECT_NEAR(L.focus->blur, 0.6, 1e-12);
    EXPECT_NEAR(L.focus->dim, 0.3, 1e-12);

    EXPECT_EQ(L.edgeWidth, 1);
    EXPECT_EQ(L.grainScale, 1);
    EXPECT_EQ(L.insetWidth, 0);
    EXPECT_EQ(L.frameSource, exampleShot);
    EXPECT_EQ(L.tilt, TiltSettings::flat());
}

TEST(RenderLayout, CopiesTheClampedStrengthsAndBorder) {
    BeautifySettings s = example();
    s.light.strength = 0.7;
    s.sheen.strength = 3;
    s.edge.strength = nan;
    s.grain.strength = 0.08;
    s.inset = {0.01, {1.5, 0, 0, 1}, true};
    s.frame = FrameStyle::window;
    const RenderLayout L(exampleShot, s, 1);
    // Light 0.7 is in range and kept. Sheen 3 clamps to 1, a NaN edge to 0, and grain 0.08 to its
    // upper bound of 0.05.
    EXPECT_EQ(L.lightStrength, 0.7);
    EXPECT_EQ(L.sheenStrength, 1);
    EXPECT_EQ(L.edgeStrength, 0);
    EXPECT_EQ(L.grainStrength, 0.05);
    EXPECT_EQ(L.insetColor, (RGBAColor{1.5, 0, 0, 1}));   // colours are not clamped
    EXPECT_TRUE(L.insetMatchesEdge);
    EXPECT_EQ(L.frame, FrameStyle::window);
}

TEST(RenderLayout, AspectGrowsTheCanvasAndKeepsTheShotCentred) {
    struct Case { std::optional<double> aspect; Size canvas; Point origin; };
    // The canvas only grows. Aspect 16/9 widens 1004 × 16/9 ≈ 1784.9 to 1785, and 0.5 lengthens it
    // to 1404 / 0.5 = 2808. The shot stays centred in the growth, (2808 − 600) / 2 = 1104.
    const Case cases[] = {
        {std::nullopt, {1404, 1004}, {202, 202}},
        {1.0, {1404, 1404}, {202, 402}},
        {16.0 / 9.0, {1785, 1004}, {393, 202}},   // 392.5 rounds up
        {0.5, {1404, 2808}, {202, 1104}},
        {1404.0 / 1004.0, {1404, 1004}, {202, 202}},
        // An aspect that is not usable leaves the canvas as it is.
        {0.0, {1404, 1004}, {202, 202}},
        {-2.0, {1404, 1004}, {202, 202}},
        {nan, {1404, 1004}, {202, 202}},
        {inf, {1404, 1004}, {202, 202}},
    };
    for (const auto& c : cases) {
        // -99 marks the case with no aspect in the trace.
        SCOPED_TRACE(c.aspect ? *c.aspect : -99);
        const RenderLayout L(exampleShot, example(), 1, c.aspect);
        EXPECT_EQ(L.canvasSize, c.canvas);
        EXPECT_EQ(L.shotRect, (Rect{c.origin, {1000, 600}}));
    }
}

TEST(RenderLayout, FitAspectNeedsACanvasWithHeight) {
    // A zero or NaN height gives nothing to fit against, so the width comes back untouched.
    // Otherwise the width becomes height × aspect, 50 × 3 = 150.
    EXPECT_EQ(RenderLayout::fitAspect({100, 0}, 2.0), (Size{100, 0}));
    EXPECT_EQ(RenderLayout::fitAspect({100, nan}, 2.0).width, 100);
    EXPECT_EQ(RenderLayout::fitAspect({100, 50}, 3.0), (Size{150, 50}));
}

TEST(RenderLayout, ShadowOpacityDoesNotChangeTheCanvas) {
    BeautifySettings s = example();
    s.shadow.opacity = 0;
    const RenderLayout L(exampleShot, s, 1);
    // Zero opacity drops both casts but keeps the margin of 102, so turning the shadow off does
    // not resize the canvas.
    EXPECT_TRUE(L.shadowCasts.empty());
    EXPECT_EQ(L.canvasSize, (Size{1404, 1004}));
    EXPECT_EQ(RenderLayout::shadowMargin(s, 1000), 102);
}

TEST(RenderLayout, ShadowFollowsTheTilt) {
    struct Case { TiltSettings tilt; Size wideOffset; };
    const Case cases[] = {
        {{0, 0, 0, 2.2}, {0, -22}},
        {{30, 0, 0, 2.2}, {-22, -22}},    // a positive pan moves the shadow left
        {{-30, 0, 0, 2.2}, {22, -22}},
        {{0, 30, 0, 2.2}, {0, -44}},      // a positive tilt lengthens the drop
        {{0, 0, 20, 2.2}, {0, -22}},      // roll plays no part
    };
    for (const auto& c : cases) {
        BeautifySettings s = example();
        s.tilt = c.tilt;
        const auto casts = RenderLayout::shadowCastsFor(s, 1000);
        ASSERT_EQ(casts.size(), 2u);
        EXPECT_NEAR(casts[0].offset.width, c.wideOffset.width, 1e-9) << c.tilt.pan << " " << c.tilt.tilt;
        EXPECT_NEAR(casts[0].offset.height, c.wideOffset.height, 1e-9) << c.tilt.pan << " " << c.tilt.tilt;
        // Whatever the tilt, the contact cast moves exactly a quarter of the wide cast's offset on
        // both axes.
        EXPECT_NEAR(casts[1].offset.width, 0.25 * c.wideOffset.width, 1e-9);
        EXPECT_NEAR(casts[1].offset.height, 0.25 * c.wideOffset.height, 1e-9);
    }
    BeautifySettings up = example();
    up.shadow.offsetY = -0.1;
    // A negative offsetY casts the shadow upward, which gives a positive height.
    EXPECT_GT(RenderLayout::shadowCastsFor(up, 1000)[0].offset.height, 0);
    // A zero or NaN shot width yields no casts and no margin.
    EXPECT_TRUE(RenderLayout::shadowCastsFor(example(), 0).empty());
    EXPECT_TRUE(RenderLayout::shadowCastsFor(example(), nan).empty());
    EXPECT_EQ(RenderLayout::shadowMargin(example(), 0), 0);
}

TEST(RenderLayout, ShadowTintKeepsTheBackdropHueDark) {
    struct Case { Background background; RGBAColor tint; };
    const Case cases[] = {
        {Background::transparent(), {0, 0, 0, 1}},
        {Background::solid({1, 0, 0, 1}), {0.35, 0, 0, 1}},
        {Background::solid({0.5, 0.5, 0.5, 1}), {0, 0, 0, 1}},
        {Background::solid({0, 0, 0, 1}), {0, 0, 0, 1}},
        {Background::solid({0.8, 0.4, 0.2, 1}), {0.2625, 0.13125, 0.065625, 1}},
    };
    for (const auto& c : cases) {
        // The tint keeps the backdrop's hue but darkens it, while greys, black and a transparent
        // backdrop all give black, always fully opaque.
        const RGBAColor t = RenderLayout::shadowTint(c.background);
        EXPECT_NEAR(t.red, c.tint.red, 1e-12);
        EXPECT_NEAR(t.green, c.tint.green, 1e-12);
        EXPECT_NEAR(t.blue, c.tint.blue, 1e-12);
        EXPECT_EQ(t.alpha, 1);
    }
    BeautifySettings s = example();
    s.background = Background::solid({1, 0, 0, 1});
    // The constructor's casts carry the tint's red of 0.35, while their alpha comes from the
    // opacity.
    for (const ShadowCast& cast : RenderLayout(exampleShot, s, 1).shadowCasts) {
        EXPECT_NEAR(cast.color.red, 0.35, 1e-12);
        EXPECT_EQ(cast.color.green, 0);
    }
}

TEST(RenderLayout, TiltOffsetIsLimitedByTheMargin) {
    struct Case { TiltSettings tilt; double width, margin; Point offset; };
    // A full 45° pan on a width of 1000 moves the shot 35, and 9° moves a fifth of that, 7. Tilt
    // works the same way with 35° as its full range, and a negative tilt moves the shot up. The
    // shift is capped at 0.8 of the margin, so a margin of 10 gives 8, and a zero margin or width
    // gives no shift.
    const Case cases[] = {
        {{45, 0, 0, 2.2}, 1000, 10, {8, 0}},
        {{45, 0, 0, 2.2}, 1000, 1000, {35, 0}},
        {{9, 0, 0, 2.2}, 1000, 1000, {7, 0}},
        {{0, 35, 0, 2.2}, 1000, 10, {0, -8}},
        {{0, -17.5, 0, 2.2}, 1000, 1000, {0, 17.5}},
        {{60, 0, 0, 2.2}, 1000, 1000, {35, 0}},   // the angle is clamped first
        {{0, 0, 0, 2.2}, 1000, 1000, {0, 0}},
        {{45, 35, 0, 2.2}, 1000, 0, {0, 0}},
        {{45, 35, 0, 2.2}, 0, 100, {0, 0}},
    };
    for (const auto& c : cases) {
        BeautifySettings s = example();
        s.tilt = c.tilt;
        const Point p = RenderLayout::tiltOffset(s, c.width, c.margin);
        EXPECT_NEAR(p.x, c.offset.x, 1e-9) << c.tilt.pan << " " << c.tilt.tilt << " " << c.margin;
        EXPECT_NEAR(p.y, c.offset.y, 1e-9) << c.tilt.pan << " " << c.tilt.tilt << " " << c.margin;
    }
}

TEST(RenderLayout, TiltedShotWithoutMarginIsNotShifted) {
    BeautifySettings s = example();
    // No padding and zeroed shadow geometry leave no margin, so the tilted shot cannot shift and
    // the canvas is just the projected box, rounded.
    s.padding = 0;
    s.shadow = {0.45, 0, 0};
    s.tilt = {30, 10, 0, 2.2};
    const RenderLayout L(exampleShot, s, 1);
    ASSERT_TRUE(L.projection.has_value());
    EXPECT_EQ(L.shotRect.origin, (Point{0, 0}));
    EXPECT_EQ(L.canvasSize, (Size{std::round(L.projection->size.width), std::round(L.projection->size.height)}));
}

TEST(RenderLayout, RolledShotShrinksThePaddingByItsCoverage) {
    // A roll has no perspective: the rotated 1000 × 600 box fills 0.5785 of its bounding
    // box (1144.90 × 905.84), so the padding of 100 shrinks to 58.
    BeautifySettings s = example();
    s.tilt = {0, 0, 20, 2.2};
    const RenderLayout L(exampleShot, s, 1);
    ASSERT_TRUE(L.projection.has_value());
    EXPECT_EQ(L.sourcePixelSize, (Size{1000, 600}));
    // The shrunk padding of 58 plus the margin of 102 gives 160, so the canvas is 1144.90 + 320 ≈
    // 1465 by 905.84 + 320 ≈ 1226. The glow centre is 160 + 1145 / 2 and 160 + 906 / 2.
    EXPECT_EQ(L.canvasSize, (Size{1465, 1226}));
    EXPECT_EQ(L.shotRect, (Rect{160, 160, 1145, 906}));
    EXPECT_EQ(L.glow.center, (Point{732.5, 613}));
}

TEST(RenderLayout, GlowSitsBehindTheShotAndLeansWithIt) {
    const Rect r{0, 0, 800, 600};
    struct Case { TiltSettings tilt; Point center; };
    const Case cases[] = {
        {{0, 0, 0, 2.2}, {400, 300}},
        {{30, 0, 0, 2.2}, {482.5, 300}},
        {{0, 30, 0, 2.2}, {400, 217.5}},
    };
    for (const auto& c : cases) {
        BeautifySettings s = example();
        s.tilt = c.tilt;
        // The radius is 0.75 of the 800 × 600 diagonal of 1000. A 30° pan moves the centre 82.5
        // right and a 30° tilt moves it 82.5 down.
        const GlowLayout g = RenderLayout::glowLayout(s, r);
        EXPECT_EQ(g.strength, 0.16);
        EXPECT_NEAR(g.radius, 750, 1e-9);
        EXPECT_NEAR(g.center.x, c.center.x, 1e-9);
        EXPECT_NEAR(g.center.y, c.center.y, 1e-9);
    }
    BeautifySettings transparent = example();
    transparent.background = Background::transparent();
    transparent.glow.strength = 0.3;
    // A transparent background, zero glow strength or an empty rectangle each give the default,
    // empty glow.
    EXPECT_EQ(RenderLayout::glowLayout(transparent, r), GlowLayout{});
    BeautifySettings none = example();
    none.glow.strength = 0;
    EXPECT_EQ(RenderLayout::glowLayout(none, r), GlowLayout{});
    EXPECT_EQ(RenderLayout::glowLayout(example(), Rect{}), GlowLayout{});
}

TEST(RenderLayout, FocusLayoutFollowsTheScreenshot) {
    // Focus turned off gives no layout at all.
    EXPECT_FALSE(RenderLayout::focusLayout(FocusSettings::off(),
                                           1000, {0, 0, 1000, 600}));
    // The focus y runs from the top of the screenshot; the box's y from the bottom.
    const auto f = RenderLayout::focusLayout({1, 0.25, 0.2, 0.1, 0.1, FocusSettings::Shape::circle},
                                             2000, {100, 50, 1000, 600});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->area, (Rect{300, 500, 100, 60}));
    EXPECT_EQ(f->shape, FocusSettings::Shape::circle);
    EXPECT_NEAR(f->feather, 12, 1e-12);
    EXPECT_NEAR(f->blur, 2, 1e-12);
    EXPECT_EQ(f->dim, 0.5);
    BeautifySettings off = example();
    off.focus.strength = 0;
    // Zero focus strength also removes the focus from a full layout.
    EXPECT_FALSE(RenderLayout(exampleShot, off, 1).focus.has_value());
}

TEST(RenderLayout, BorderIsAShareOfTheFramedWidth) {
    BeautifySettings s = example();
    s.inset.width = 0.05;
    struct Case { FrameStyle frame; double scale; double inset; };
    const Case cases[] = {
        {FrameStyle::none, 1, 50}, {FrameStyle::window, 1, 50}, {FrameStyle::browser, 1, 50},
        {FrameStyle::none, 2, 100}, {FrameStyle::stack, 1, 0}, {FrameStyle::glass, 1, 0},
    };
    for (const auto& c : cases) {
        s.frame = c.frame;
        // The border is 0.05 of the framed width, which is 50 at scale 1 and 100 at scale 2, and
        // stack and glass frames take none.
        EXPECT_EQ(RenderLayout::insetPixels(1000, 600, s, c.scale), c.inset) << rawValue(c.frame);
    }
    s.frame = FrameStyle::none;
    const RenderLayout L(exampleShot, s, 1);
    EXPECT_EQ(L.insetWidth, 50);
    // The border adds 50 on each side of the 1000 × 600 shot and moves the screen in by 50.
    EXPECT_EQ(L.sourcePixelSize, (Size{1100, 700}));
    EXPECT_EQ(L.screenRect, (Rect{50, 50, 1000, 600}));
    s.inset.width = 0.5;   // clamped to 0.12
    EXPECT_EQ(RenderLayout::insetPixels(1000, 600, s, 1), 120);
}

TEST(RenderLayout, FramesSizeTheBoxAtTheScale) {
    struct Case { FrameStyle frame; double scale; Size box; Rect screen; };
    // At scale 1 the window frame adds 59 above a 1440 × 900 screen, and at 0.5 the halved height
    // 479.5 rounds up to 480. Glass pads the screen by 30 per side at scale 1 and by 60 at scale
    // 2.
    const Case cases[] = {
        {FrameStyle::window, 1, {1440, 959}, {0, 0, 1440, 900}},
        {FrameStyle::window, 0.5, {720, 480}, {0, 0, 720, 450}},    // 479.5 rounds up
        {FrameStyle::stack, 0.5, {720, 479}, {0, 28.5, 720, 450}},  // 478.5 rounds up
        {FrameStyle::glass, 2, {3000, 1920}, {60, 60, 2880, 1800}},
    };
    for (const auto& c : cases) {
        BeautifySettings s = example();
        s.frame = c.frame;
        const RenderLayout L(Size{1440, 900}, s, c.scale);
        EXPECT_EQ(L.sourcePixelSize, c.box) << rawValue(c.frame) << " " << c.scale;
        EXPECT_EQ(L.screenRect, c.screen) << rawValue(c.frame) << " " << c.scale;
    }
}

TEST(RenderLayout, EdgeWidthIsOneOutputPixel) {
    struct Case { double scale, width; };
    // The edge width and grain scale follow the output scale in whole pixels and never drop below
    // 1: 0.4 gives 1, 1.5 gives 2 and 2.5 gives 3.
    for (const Case& c : {Case{0.4, 1}, Case{1, 1}, Case{1.5, 2}, Case{2, 2}, Case{2.5, 3}}) {
        const RenderLayout L(Size{200, 100}, example(), c.scale);
        EXPECT_EQ(L.edgeWidth, c.width) << c.scale;
        EXPECT_EQ(L.grainScale, c.width) << c.scale;
    }
}

TEST(RenderLayout, ValidateRefusesEmptySourcesBeforeBadScales) {
    struct Case { double w, h, scale; RenderError::Kind kind; };
    // A side under 1, NaN or infinite makes an empty source, and that check runs before the scale,
    // so 0 × 0 at a NaN scale still reports an empty source.
    const Case cases[] = {
        {0, 50, 1, RenderError::Kind::emptySource},
        {0.5, 50, 1, RenderError::Kind::emptySource},
        {nan, 50, 1, RenderError::Kind::emptySource},
        {inf, 50, 1, RenderError::Kind::emptySource},
        {50, -inf, 1, RenderError::Kind::emptySource},
        {0, 0, nan, RenderError::Kind::emptySource},
        {50, 50, 0, RenderError::Kind::invalidScale},
        {50, 50, -1, RenderError::Kind::invalidScale},
        {50, 50, nan, RenderError::Kind::invalidScale},
        {50, 50, inf, RenderError::Kind::invalidScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.scale));
        const auto e = errorOf([&] { RenderLayout::validate(c.w, c.h, c.scale); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind(), c.kind);
        // The constructor must raise the same kind as validate does on its own.
        const auto viaInit = errorOf([&] { RenderLayout(Size{c.w, c.h}, example(), c.scale); });
        ASSERT_TRUE(viaInit.has_value());
        EXPECT_EQ(viaInit->kind(), c.kind);
    }
    EXPECT_EQ(*errorOf([] { RenderLayout::validate(0, 50, 1); }), RenderError::emptySource({0, 50}));
    EXPECT_EQ(*errorOf([] { RenderLayout::validate(50, 50, -1); }), RenderError::invalidScale(-1));
    // Any positive finite scale passes, however small.
    EXPECT_NO_THROW(RenderLayout::validate(1, 1, 1e-300));
}

TEST(RenderLayout, TakesTheSizeOfTheSourceImage) {
    auto buffer = platform::ImageBuffer::make(40, 30);
    ASSERT_TRUE(buffer.has_value());
    const platform::Image image = std::move(*buffer).freeze();
    // Building from an image gives the same layout as building from its pixel size, and an empty
    // image reports 0 × 0.
    EXPECT_EQ(RenderLayout(image, example(), 1.5), RenderLayout(Size{40, 30}, example(), 1.5));
    EXPECT_EQ(*errorOf([] { RenderLayout(platform::Image{}, example(), 1); }),
              RenderError::emptySource({0, 0}));
}

TEST(RenderLayout, CanvasLimitIsTwentyThousandPixels) {
    BeautifySettings bare = example();
    bare.padding = 0;
    bare.shadow = {0.45, 0, 0};
    // 20000 fits exactly and one pixel more throws, with the error carrying the rounded size, as
    // in 10000 × 2.0001 = 20001.
    EXPECT_EQ(RenderLayout(Size{20000, 100}, bare, 1).canvasSize, (Size{20000, 100}));
    EXPECT_EQ(*errorOf([&] { RenderLayout(Size{20001, 100}, bare, 1); }),
              RenderError::canvasTooLarge({20001, 100}));
    EXPECT_EQ(*errorOf([&] { RenderLayout(Size{100, 10000}, bare, 2.0001); }),
              RenderError::canvasTooLarge({200, 20001}));
    // The growth to the aspect counts too.
    EXPECT_EQ(RenderLayout(Size{100, 100}, bare, 1, 200.0).canvasSize, (Size{20000, 100}));
    EXPECT_EQ(*errorOf([&] { RenderLayout(Size{100, 100}, bare, 1, 200.01); }),
              RenderError::canvasTooLarge({20001, 100}));
}

TEST(RenderLayout, ExtremeInputsAreRefusedNotConverted) {
    // Every one of these leaves double range or loses its value on the way; each must come
    // back as the error, with the sanitizer watching every step.
    struct Case { Size source; double scale; std::optional<double> aspect; };
    const Case cases[] = {
        {{1e300, 1e300}, 1, std::nullopt},
        {{1000, 600}, 1e308, std::nullopt},
        {{1000, 600}, 1e300, 1.0},
        {{1000, 600}, 1, 1e-300},
        {{1000, 600}, 1, 1e300},
        {{1000, 600}, 1, std::numeric_limits<double>::denorm_min()},
        {{1, 1e10}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case is tried with every frame style, a border and a tilt that has pan, tilt and
        // roll, so frame, border and projection sizing all meet the extreme value.
        for (FrameStyle frame : allFrameStyles) {
            BeautifySettings s = example();
            s.frame = frame;
            s.tilt = {30, 20, 10, 1};
            s.inset.width = 0.1;
            const auto e = errorOf([&] { RenderLayout(c.source, s, c.scale, c.aspect); });
            ASSERT_TRUE(e.has_value());
            EXPECT_EQ(e->kind(), RenderError::Kind::canvasTooLarge);
            EXPECT_FALSE(e->description().empty());
        }
    }
}

TEST(RenderLayout, NonFiniteSettingsAreClampedBeforeUse) {
    BeautifySettings s = example();
    s.padding = inf;
    s.cornerRadius = nan;
    s.shadow = {nan, inf, -inf};
    s.tilt = {nan, nan, nan, nan};
    s.focus = {nan, nan, nan, nan, nan, FocusSettings::Shape::circle};
    const RenderLayout L(exampleShot, s, 1);
    // NaN angles clamp to the low end of each range, pan −45, tilt −35 and roll −20, and the
    // fourth field to 2.2.
    EXPECT_EQ(L.tilt, (TiltSettings{-45, -35, -20, 2.2}));
    // A NaN corner setting becomes 0, and NaN shadow or focus values leave neither casts nor a
    // focus.
    EXPECT_EQ(L.cornerRadius, 0);
    EXPECT_TRUE(L.shadowCasts.empty());
    EXPECT_FALSE(L.focus.has_value());
    EXPECT_TRUE(std::isfinite(L.canvasSize.width) && std::isfinite(L.canvasSize.height));
}

TEST(RenderLayout, FittedSizeKeepsTheAskedWidth) {
    // The scale is 1280 / 1404, so the height is 1004 × 1280 / 1404 ≈ 915.3, rounded to 915.
    // Asking for the natural width of 1404 gives the scale-1 size back.
    EXPECT_EQ(RenderLayout::fittedSize(exampleShot, example(), 1280), (Size{1280, 915}));
    EXPECT_EQ(RenderLayout::fittedSize(exampleShot, example(), 1404), (Size{1404, 1004}));
    struct Case { Size source; double width; RenderError::Kind kind; };
    const Case cases[] = {
        {{0, 600}, 1280, RenderError::Kind::emptySource},
        {exampleShot, 0, RenderError::Kind::invalidScale},
        {exampleShot, -5, RenderError::Kind::invalidScale},
        {exampleShot, nan, RenderError::Kind::invalidScale},
        {exampleShot, inf, RenderError::Kind::invalidScale},
        {{30000, 600}, 1280, RenderError::Kind::canvasTooLarge},   // already at scale 1
        {exampleShot, 25000, RenderError::Kind::canvasTooLarge},   // at the fitted scale
        {exampleShot, 1e300, RenderError::Kind::canvasTooLarge},
    };
    // Each failure has a matching kind: an empty source, a width that is not a positive finite
    // scale, or a canvas past the limit at scale 1 or at the fitted scale.
    for (const auto& c : cases) {
        const auto e = errorOf([&] { RenderLayout::fittedSize(c.source, example(), c.width); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind(), c.kind) << c.source.width << " " << c.width;
    }
}

TEST(RenderLayout, ShotOutlineFollowsTheFrame) {
    const RoundedRects flat = RenderLayout(exampleShot, example(), 1).shotOutline();
    // With no frame the outline is the screen rectangle with the layout's corner radius.
    EXPECT_EQ(flat, (RoundedRects{{{0, 0, 1000, 600}, 36}}));

    // Corner setting 1 on an odd shorter side: the radius 301 is limited to half the side.
    BeautifySettings round = example();
    round.cornerRadius = 1;
    const RenderLayout odd(Size{1000, 601}, round, 1);
    EXPECT_EQ(odd.cornerRadius, 301);
    EXPECT_EQ(odd.shotOutline(), (RoundedRects{{{0, 0, 1000, 601}, 300.5}}));

    BeautifySettings glass = example();
    glass.frame = FrameStyle::glass;
    // Box 1500 × 960, radius round(57.6) = 58: the inner corner is 58 - 30 = 28.
    EXPECT_EQ(RenderLayout(Size{1440, 900}, glass, 1).shotOutline(),
              (RoundedRects{{{30, 30, 1440, 900}, 28}}));
    // At scale 2 the screenshot sits at 60; the radius 115 leaves 55.
    EXPECT_EQ(RenderLayout(Size{1440, 900}, glass, 2).shotOutline(),
              (RoundedRects{{{60, 60, 2880, 1800}, 55}}));
    // A small radius keeps at least 0.45 of itself: radius 24 gives 10.8, not 24 - 30.
    glass.cornerRadius = 0.05;
    const RoundedRects small = RenderLayout(Size{1440, 900}, glass, 1).shotOutline();
    ASSERT_EQ(small.size(), 1u);
    EXPECT_NEAR(small[0].radius, 10.8, 1e-12);

    BeautifySettings stack = example();
    stack.frame = FrameStyle::stack;
    const RenderLayout stacked(Size{1440, 900}, stack, 0.5);
    // The stack outline comes straight from FrameRenderer at the layout's box scale, 720 / 1440 =
    // 0.5, with the layout's corner radius.
    EXPECT_EQ(stacked.shotOutline(),
              *FrameRenderer::outline(FrameStyle::stack, {1440, 900}, 720.0 / 1440.0, stacked.cornerRadius));
}

}  // namespace
}  // namespace pelmora
