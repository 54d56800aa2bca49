/*
 * Runs renderBeautified and renderShotLayer end to end. RenderLayout places a screenshot on a
 * canvas, the shot is drawn as a layer (flat, or warped through a perspective projection), and the
 * layer is composited over a backdrop with shadow, glow and grain. Pixel checks compare results
 * against the layout's rectangles, and banded, whole and cached layer renders are compared with
 * each other. RenderCache's counts show which setting changes reuse a stored layer, surface or
 * framed shot. Many tests purge the shared cache first because it persists between tests, and
 * leftover entries would skew the counts.
 */
#include "render/RenderBeautified.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "look/Look.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "render/BareSettings.h"
#include "render/RenderError.h"
#include "render/ScreenshotSample.h"
#include "render/ShotLayer.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Pixel8;
using platform::Rect;
using platform::Size;
using platform::testing_support::at;
using platform::testing_support::near;

// NaN and infinity probe the scale and size checks.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Colour settings use channels from 0 to 1, so bare()'s default backdrop {0, 0, 1, 1} renders as
// this blue.
constexpr Pixel8 red{255, 0, 0, 255};
constexpr Pixel8 blue{0, 0, 255, 255};
constexpr Pixel8 white{255, 255, 255, 255};

// Empties the process-wide cache so that counts and reuse checks start from zero.
void purgeShared() {
    RenderCache::shared().purge();
}

// The bare composition on a solid backdrop.
BeautifySettings bare(RGBAColor backdrop = {0, 0, 1, 1}) {
    // Colour channels here run from 0 to 1, so the default {0, 0, 1, 1} is the opaque blue of the
    // blue constant.
    return testing::bareSettings(Background::solid(backdrop));
}

// Compares sizes first, then each row's first width × 4 bytes, four bytes per pixel, so only pixel
// data takes part.
bool sameBytes(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    }
    return true;
}

// The pixel whose square contains the point, in the drawing space (y up).
Pixel8 atPoint(const Image& image, double x, double y) { return at(image, int(std::floor(x)), int(std::floor(y))); }

TEST(RenderBeautifiedTest, FlatShotStandsWhereTheLayoutPutsItOnTheBackdrop) {
    const Image shot = testing::solidImage(40, 30, red);
    for (double scale : {1.0, 2.0, 0.5}) {
        const BeautifySettings settings = bare();
        const RenderLayout layout(shot, settings, scale);
        // The arguments are the shot, settings, scale, an optional canvas aspect, and whether to
        // use the shared cache.
        const Image result = renderBeautified(shot, settings, scale, std::nullopt, false);
        ASSERT_EQ(result.size(), layout.canvasSize) << scale;
        // bare() has no tilt, so the layout needs no projection and the shot is drawn flat.
        ASSERT_FALSE(layout.projection);

        const Rect r = layout.shotRect;
        // The shot rectangle matches the source pixel size exactly, so the shot fills whole pixels
        // and can be tested for exact colours.
        ASSERT_EQ(r.size, layout.sourcePixelSize);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {result.width() - 1.0, 0.0}, {0.0, result.height() - 1.0},
                            {result.width() - 1.0, result.height() - 1.0}}) {
            EXPECT_EQ(atPoint(result, x, y), blue) << scale << " corner " << x << "," << y;
        }
        // Every pixel of the shot rectangle is the shot; the pixels just outside are backdrop.
        for (int y = int(r.minY()); y < int(r.maxY()); ++y) {
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) ASSERT_EQ(at(result, x, y), red) << x << "," << y;
        }
        EXPECT_EQ(atPoint(result, r.minX() - 1, r.midY()), blue);
        EXPECT_EQ(atPoint(result, r.maxX(), r.midY()), blue);
        EXPECT_EQ(atPoint(result, r.midX(), r.minY() - 1), blue);
        EXPECT_EQ(atPoint(result, r.midX(), r.maxY()), blue);
    }
}

TEST(RenderBeautifiedTest, ShadowLiesBeneathTheShotAndFallsDownward) {
    const Image shot = testing::solidImage(60, 40, red);
    BeautifySettings settings = bare({1, 1, 1, 1});
    // Padding of 0.3 leaves enough backdrop around the shot to sample the shadow.
    settings.padding = 0.3;
    settings.shadow = {0.8, 0.08, 0.08};   // a positive offset falls below the shot
    const RenderLayout layout(shot, settings, 1);
    ASSERT_FALSE(layout.shadowCasts.empty());
    const Image withShadow = renderBeautified(shot, settings, 1, std::nullopt, false);
    const Rect r = layout.shotRect;

    // The shot covers its shadow completely.
    for (int y = int(r.minY()); y < int(r.maxY()); y += 3) {
        for (int x = int(r.minX()); x < int(r.maxX()); x += 3) ASSERT_EQ(at(withShadow, x, y), red) << x << "," << y;
    }
    // Below the shot the backdrop is darkened, more than above it, since the shadow falls downward.
    const Pixel8 below = atPoint(withShadow, r.midX(), r.minY() - 2);
    const Pixel8 above = atPoint(withShadow, r.midX(), r.maxY() + 1);
    EXPECT_LT(below.g, 230);
    // The shadow below must be more than 20 levels darker than the backdrop above.
    EXPECT_LT(below.g + 20, above.g);
    EXPECT_EQ(below.a, 255);
    // Far from the shot the backdrop is untouched.
    EXPECT_TRUE(near(at(withShadow, 0, withShadow.height() - 1), white, 1));
}

TEST(RenderBeautifiedTest, GrainIsTheSameOnEveryRenderAndFollowsTheGenerator) {
    const Image shot = testing::solidImage(40, 30, red);
    BeautifySettings settings = bare({0.5, 0.5, 0.5, 1});
    settings.grain = {0.05};
    const Image first = renderBeautified(shot, settings, 1, std::nullopt, false);
    // Purging makes the cached render build everything from scratch, so the two renders share
    // nothing and their matching bytes show that the grain is deterministic.
    purgeShared();
    const Image second = renderBeautified(shot, settings, 1, std::nullopt, true);
    EXPECT_TRUE(sameBytes(first, second));

    // The bottom-left pixels take the first tile values over mid grey (128): white at alpha
    // 0.8479 s, then 0.7049 s, then black at 0.2298 s in the fifth.
    const double grey = 128 / 255.0;
    const double s = 0.05;
    // The usual source-over blend of a white or black grain value at the given alpha onto the grey
    // backdrop, in 0..255.
    auto over = [&](double white, double alpha) { return (white * alpha + grey * (1 - alpha)) * 255; };
    EXPECT_NEAR(at(first, 0, 0).g, over(1, 0.847897 * s), 1);
    EXPECT_NEAR(at(first, 1, 0).g, over(1, 0.704943 * s), 1);
    // Pixel x = 4 is the fifth one in the row, whose grain value is black.
    EXPECT_NEAR(at(first, 4, 0).g, over(0, 0.229782 * s), 1);
    EXPECT_EQ(at(first, 0, 0).a, 255);

    // On a transparent backdrop the grain keeps the empty canvas empty.
    settings.background = Background::transparent();
    const Image clear = renderBeautified(shot, settings, 1, std::nullopt, false);
    // Transparent pixels stay fully zero, so grain adds no colour where there is no backdrop.
    EXPECT_EQ(at(clear, 0, 0), (Pixel8{0, 0, 0, 0}));
}

TEST(RenderBeautifiedTest, GlowLiesOverTheBackdropAndUnderTheShot) {
    // A fully transparent shot lets the glow at its centre show.
    const Image shot = testing::solidImage(40, 30, {0, 0, 0, 0});
    BeautifySettings settings = bare({0, 0, 0, 1});
    settings.glow = {0.4};
    const RenderLayout layout(shot, settings, 1);
    const GlowLayout glow = layout.glow;
    // A positive radius is needed for the 0.55-radius sample below to be meaningful.
    ASSERT_GT(glow.radius, 0);
    const Image result = renderBeautified(shot, settings, 1, std::nullopt, false);

    // At its centre the glow reaches its full strength of 0.4, about 102 of 255.
    EXPECT_NEAR(atPoint(result, glow.center.x, glow.center.y).g, 0.4 * 255, 3);
    const double x55 = glow.center.x - 0.55 * glow.radius;
    // The sample point must lie inside the canvas.
    ASSERT_GE(x55, 0);
    // The falloff is pinned at 0.55 of the radius to about 0.112 of full brightness, about 28.6
    // levels.
    EXPECT_NEAR(atPoint(result, x55, glow.center.y).g, 0.112 * 255, 2);

    // Without strength, or on a transparent backdrop, there is no glow.
    settings.glow = {0};
    // With no strength, the pixel at the glow's centre stays the black backdrop.
    EXPECT_EQ(atPoint(renderBeautified(shot, settings, 1, std::nullopt, false), glow.center.x, glow.center.y),
              (Pixel8{0, 0, 0, 255}));
    settings.glow = {0.4};
    settings.background = Background::transparent();
    EXPECT_EQ(atPoint(renderBeautified(shot, settings, 1, std::nullopt, false), glow.center.x, glow.center.y),
              (Pixel8{0, 0, 0, 0}));
}

TEST(RenderBeautifiedTest, TiltedShotIsWarpedIntoItsRectangle) {
    const Image shot = testing::solidImage(60, 40, red);
    BeautifySettings settings = bare({1, 1, 1, 1});
    settings.tilt = {-18, 8, 0, 2.2};
    const RenderLayout layout(shot, settings, 1);
    // A non-zero pan and tilt require a projection.
    ASSERT_TRUE(layout.projection);

    // Composed at twice the scale, the layer comes back at exactly the shot rectangle's size.
    const Image layer = renderShotLayer(shot, settings, 1, std::nullopt, nullptr);
    // The warped layer must fill the shot rectangle with no extra margin.
    EXPECT_EQ(layer.size(), layout.shotRect.size);

    const Image result = renderBeautified(shot, settings, 1, std::nullopt, false);
    ASSERT_EQ(result.size(), layout.canvasSize);
    const Rect r = layout.shotRect;
    // The centre of a warped rectangle still lies inside the quadrilateral and is red, within
    // resampling error.
    EXPECT_TRUE(near(atPoint(result, r.midX(), r.midY()), red, 2));
    EXPECT_EQ(at(result, 0, 0), white);
    // The projected corners lie on the shot rectangle's bounding box; just outside the
    // quadrilateral near a corner the backdrop shows.
    const auto& p = *layout.projection;
    const double leftMost = std::min(p.topLeft.x, p.bottomLeft.x);
    // The projection's corners are relative to the shot rectangle. One pixel left of the leftmost
    // corner, at mid height, lies outside the quadrilateral.
    EXPECT_TRUE(near(atPoint(result, r.minX() + leftMost - 1, r.midY()), white, 1));
}

TEST(RenderShotLayerTest, FlatLayerHasTheSurfaceSize) {
    const Image shot = testing::solidImage(30, 20, red);
    BeautifySettings settings = bare();
    // A green border of width 0.1; the flag after the colour is left at false.
    settings.inset = {0.1, {0, 1, 0, 1}, false};
    settings.tilt = {0, 0, 0, 5};   // the distance alone does not tilt
    const RenderLayout layout(shot, settings, 2);
    const Image layer = renderShotLayer(shot, settings, 2, std::nullopt, nullptr);
    // A flat layer is exactly the source pixel size, with no projection margin.
    EXPECT_EQ(layer.size(), layout.sourcePixelSize);
    // The border in its colour, the shot inside it.
    EXPECT_TRUE(near(at(layer, 1, 1), (Pixel8{0, 255, 0, 255}), 1));
    EXPECT_TRUE(near(atPoint(layer, layer.width() / 2.0, layer.height() / 2.0), red, 1));
}

TEST(RenderShotLayerTest, FallsBackToTheScaleWhenTheDoubledCanvasIsTooLarge) {
    // About 11,000 pixels wide at the scale; twice that is beyond the canvas limit.
    const Image shot = testing::solidImage(1000, 2, red);
    BeautifySettings settings = bare();
    settings.padding = 0;
    settings.tilt = {-5, 0, 0, 2.2};
    const RenderLayout layout(shot, settings, 11);
    ASSERT_TRUE(layout.projection);
    ASSERT_LE(layout.canvasSize.width, RenderLayout::canvasLimit);
    // At twice the scale the canvas itself passes the limit, and the layout throws.
    EXPECT_THROW(RenderLayout(shot, settings, 22), RenderError);

    const Image layer = renderShotLayer(shot, settings, 11, std::nullopt, nullptr);
    // The layer made at the scale is the projection's size rounded up to whole pixels.
    EXPECT_EQ(layer.width(), int(std::ceil(layout.projection->size.width)));
    EXPECT_EQ(layer.height(), int(std::ceil(layout.projection->size.height)));
}

// Returns the largest absolute channel difference, including alpha. Callers check that the sizes
// match first, since only a's size is walked.
int largestDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Pixel8 p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    }
    return worst;
}

TEST(RenderShotLayerTest, LayersRenderedInBandsHaveNoSeams) {
    BeautifySettings settings = bare();
    // Focus blur, light, sheen, rounded corners and edge all add effects that would show a seam if
    // bands disagreed.
    settings.focus = {0.8, 0.4, 0.5, 0.3, 0.3, FocusSettings::Shape::circle};
    settings.light = {0.6};
    settings.sheen = {0.5};
    settings.cornerRadius = 0.2;
    settings.edge = {0.7};
    struct Case {
        const char* name;
        int width, height;
        double scale;
        TiltSettings tilt;
        double inset;
    };
    const Case cases[] = {
        {"flat", 160, 150, 1, {0, 0, 0, 2.2}, 0},
        {"doubled", 160, 150, 1, {-18, 8, 2, 2.2}, 0},
        {"steep", 150, 160, 1, {30, -25, -6, 2.2}, 0},
        {"bordered", 160, 150, 1, {-18, 8, 2, 2.2}, 0.06},
        // Twice this scale is past the canvas limit: the tilted layer is made at the scale.
        {"single", 1000, 14, 11, {-5, 3, 0, 2.2}, 0},
        // Large enough that the focus blur runs on a reduced copy.
        {"wide", 900, 560, 1, {-18, 8, 0, 2.2}, 0},
    };
    for (const Case& c : cases) {
        const Image shot = testing::makeImage(c.width, c.height, testing::noise);
        settings.tilt = c.tilt;
        settings.inset.width = c.inset;
        // The sixth argument splits the layer into bands: a very large value renders it whole, and
        // 1 forces the smallest bands.
        const Image whole = renderShotLayer(shot, settings, c.scale, std::nullopt, nullptr, 1e12);
        const Image banded = renderShotLayer(shot, settings, c.scale, std::nullopt, nullptr, 1);   // 64-row bands
        // More than two minimum bands make sure the banded render has at least one seam between
        // bands.
        ASSERT_GT(whole.height(), 2 * minimumBandRows) << c.name;
        ASSERT_EQ(banded.size(), whole.size()) << c.name;
        // With a border, only size and agreement with the cached render are checked, not whole
        // against banded.
        if (c.inset == 0) {
            EXPECT_LE(largestDifference(whole, banded), 1) << c.name;
        }
        // Without a cache each band draws its own part of the surface; with one, the whole
        // surface is drawn and kept.
        RenderCache cache;
        const Image cached = renderShotLayer(shot, settings, c.scale, std::nullopt, &cache, 1);
        ASSERT_EQ(cached.size(), whole.size()) << c.name;
        // The cached path draws the whole surface and must match the banded one to within one
        // level.
        EXPECT_LE(largestDifference(banded, cached), 1) << c.name;
    }
}

TEST(RenderShotLayerTest, ALayerMadeWithoutACacheKeepsNoEnlargedFramedShot) {
    // The doubled pass of a tilted layer enlarges the shot; a render that keeps nothing
    // draws that enlargement part by part and leaves nothing of it behind.
    const Image shot = testing::makeImage(160, 150, testing::noise);
    BeautifySettings settings = bare();
    settings.tilt = {-18, 8, 2, 2.2};
    settings.focus = {0.8, 0.4, 0.5, 0.3, 0.3, FocusSettings::Shape::circle};
    purgeShared();
    const Image drawnInParts = renderShotLayer(shot, settings, 1, std::nullopt, nullptr, 1);
    // A layer rendered without a cache stores no framed shot.
    EXPECT_EQ(RenderCache::shared().counts().shots, 0u);
    // A render with a cache keeps the whole framed shot, which a later one without it reads.
    RenderCache cache;
    renderShotLayer(shot, settings, 1, std::nullopt, &cache);
    // The cached render stores exactly one framed shot in the shared cache.
    ASSERT_EQ(RenderCache::shared().counts().shots, 1u);
    const Image fromWhole = renderShotLayer(shot, settings, 1, std::nullopt, nullptr, 1);
    ASSERT_EQ(drawnInParts.size(), fromWhole.size());
    // Drawing in parts and cutting from the stored whole must give the same bytes.
    EXPECT_EQ(largestDifference(drawnInParts, fromWhole), 0);
}

TEST(RenderShotLayerTest, FramedShotIsTheScreenshotStretchedToTheSurface) {
    const Image shot = testing::makeImage(37, 23, testing::noise);
    BeautifySettings settings = bare();
    for (double scale : {1.0, 2.7, 0.6}) {
        purgeShared();
        // The layout is built from clamped settings here.
        const RenderLayout layout(shot, settings.clamped(), scale);
        // FrameStyle::none gives the screenshot stretched to the layout's source pixel size, with
        // nothing drawn around it.
        const Image framed = framedShot(shot, layout, FrameStyle::none);
        ASSERT_EQ(framed.size(), layout.sourcePixelSize) << scale;
        // What a high-quality stretch onto a bitmap of that size gives.
        auto context = platform::GraphicsContext::make(framed.width(), framed.height());
        context->setInterpolationQuality(platform::InterpolationQuality::high);
        context->drawImage(shot, Rect(0, 0, framed.width(), framed.height()));
        // QPainter weighs its taps in 8 bits; on a texture whose neighbours differ by up to
        // 255 levels that alone moves a few pixels by 3.
        EXPECT_LE(largestDifference(framed, std::move(*context).takeImage()), 3) << scale;
        if (scale == 1) {
            // At scale 1 no resampling is needed, and the source image itself is returned.
            EXPECT_TRUE(framed.isSameObject(shot));
        }
    }
}

TEST(RenderBeautifiedTest, RefusesBadInputsBeforeDrawing) {
    const Image shot = testing::solidImage(100, 80, red);
    const BeautifySettings settings = bare();
    // Returns the RenderError thrown by a render, or an empty optional if the render succeeds.
    auto errorOf = [&](const Image& source, double scale, std::optional<double> aspect) {
        try {
            renderBeautified(source, settings, scale, aspect, true);
        } catch (const RenderError& e) {
            return std::optional<RenderError>(e);
        }
        return std::optional<RenderError>();
    };
    struct Case {
        Image source;
        double scale;
        std::optional<double> aspect;
        RenderError expected;
    };
    // The natural canvas at scale 1, widened to a 500:1 aspect, which is expected to pass the
    // canvas limit.
    const Size grown = RenderLayout::fitAspect(RenderLayout::naturalCanvas(shot.size(), settings, 1), 500.0);
    const Case cases[] = {
        {Image(), 1, std::nullopt, RenderError::emptySource({0, 0})},
        {Image(), 0, std::nullopt, RenderError::emptySource({0, 0})},   // the source is checked first
        {shot, 0, std::nullopt, RenderError::invalidScale(0)},
        {shot, -1, std::nullopt, RenderError::invalidScale(-1)},
        {shot, inf, std::nullopt, RenderError::invalidScale(inf)},
        {shot, 300, std::nullopt, RenderError::canvasTooLarge(RenderLayout(shot.size(), settings, 1).canvasSize)},
        {shot, 1, 500.0, RenderError::canvasTooLarge(grown)},
    };
    purgeShared();
    for (const Case& c : cases) {
        const auto error = errorOf(c.source, c.scale, c.aspect);
        ASSERT_TRUE(error) << c.expected.what();
        if (c.expected.kind() == RenderError::Kind::canvasTooLarge) {
            EXPECT_EQ(error->kind(), RenderError::Kind::canvasTooLarge) << error->what();
            EXPECT_GT(std::max(error->size().width, error->size().height), RenderLayout::canvasLimit);
        } else {
            EXPECT_EQ(*error, c.expected) << error->what();
        }
    }
    // Checked by kind only, because a NaN scale inside the error would never compare equal to
    // itself.
    EXPECT_EQ(errorOf(shot, nan, std::nullopt)->kind(), RenderError::Kind::invalidScale);
    // The aspect error must carry the exact widened size.
    EXPECT_EQ(errorOf(shot, 1, 500.0)->size(), grown);
    // Nothing was drawn or stored.
    EXPECT_EQ(RenderCache::shared().counts(), RenderCache::Counts{});
}

TEST(RenderBeautifiedTest, CachedLayerIsReusedOnlyWhenTheLayerCannotHaveChanged) {
    const Image shot = testing::makeImage(48, 32, testing::noise);
    BeautifySettings base = bare();
    base.tilt = {-10, 6, 0, 2.2};
    base.shadow = {0.4, 0.05, -0.02};

    struct Case {
        const char* change;
        void (*apply)(BeautifySettings&);
        double scale;
        std::optional<double> aspect;
        bool reused;
    };
    // Padding, shadow, backdrop, grain and glow are expected to keep the stored layer. Light,
    // sheen, frame, border, focus, tilt, scale and aspect are expected to make a new one.
    const Case cases[] = {
        {"nothing", [](BeautifySettings&) {}, 1, std::nullopt, true},
        {"padding", [](BeautifySettings& s) { s.padding = 0.4; }, 1, std::nullopt, true},
        {"shadow", [](BeautifySettings& s) { s.shadow = {0.9, 0.1, 0.05}; }, 1, std::nullopt, true},
        {"backdrop", [](BeautifySettings& s) { s.background = Background::solid({1, 0, 0, 1}); }, 1, std::nullopt, true},
        {"grain", [](BeautifySettings& s) { s.grain = {0.03}; }, 1, std::nullopt, true},
        {"glow", [](BeautifySettings& s) { s.glow = {0.3}; }, 1, std::nullopt, true},
        {"light", [](BeautifySettings& s) { s.light = {0.5}; }, 1, std::nullopt, false},
        {"sheen", [](BeautifySettings& s) { s.sheen = {0.5}; }, 1, std::nullopt, false},
        {"frame", [](BeautifySettings& s) { s.frame = FrameStyle::window; }, 1, std::nullopt, false},
        {"border", [](BeautifySettings& s) { s.inset.width = 0.05; }, 1, std::nullopt, false},
        {"focus", [](BeautifySettings& s) { s.focus.strength = 0.5; }, 1, std::nullopt, false},
        {"tilt", [](BeautifySettings& s) { s.tilt.pan = 12; }, 1, std::nullopt, false},
        {"scale", [](BeautifySettings&) {}, 2, std::nullopt, false},
        {"aspect", [](BeautifySettings&) {}, 1, 2.0, false},
    };
    for (const Case& c : cases) {
        purgeShared();
        // Stores the base layer so the changed render can either reuse it or add a second one.
        renderBeautified(shot, base, 1, std::nullopt, true);
        ASSERT_EQ(RenderCache::shared().counts().layers, 1u);
        // The key is built from clamped settings.
        const auto stored = RenderCache::shared().layer(shotLayerKey(shot, base.clamped(), 1, std::nullopt));
        ASSERT_TRUE(stored);
        BeautifySettings changed = base;
        c.apply(changed);
        const Image result = renderBeautified(shot, changed, c.scale, c.aspect, true);
        EXPECT_EQ(result.size(), RenderLayout(shot, changed, c.scale, c.aspect).canvasSize) << c.change;

        // If the layer is reused the shelf still holds one layer; otherwise the changed render
        // adds a second.
        EXPECT_EQ(RenderCache::shared().counts().layers, c.reused ? 1u : 2u) << c.change;
        const auto used = RenderCache::shared().layer(shotLayerKey(shot, changed.clamped(), c.scale, c.aspect));
        ASSERT_TRUE(used) << c.change;
        // isSameObject shows that the stored image itself was reused, not a fresh render with the
        // same content.
        EXPECT_EQ(used->image.isSameObject(stored->image), c.reused) << c.change;
    }
}

TEST(RenderBeautifiedTest, WithoutTheCacheTheLayerShelfIsUntouchedButFramedShotsAreKept) {
    const Image shot = testing::makeImage(48, 32, testing::noise);
    BeautifySettings settings = bare();
    purgeShared();
    // An uncached render leaves the layer and surface shelves empty but still stores the framed
    // shot.
    renderBeautified(shot, settings, 1, std::nullopt, false);
    {
        const RenderCache::Counts counts = RenderCache::shared().counts();
        EXPECT_EQ(counts.layers, 0u);
        EXPECT_EQ(counts.surfaces, 0u);
        EXPECT_EQ(counts.shots, 1u);
    }
    // Under no frame the corner radius does not reach the framed shot's key.
    settings.cornerRadius = 0.3;
    renderBeautified(shot, settings, 1, std::nullopt, false);
    // The unchanged count shows that the second render found the same framed shot.
    EXPECT_EQ(RenderCache::shared().counts().shots, 1u);
}

TEST(RenderBeautifiedTest, SurfaceOutlivesChangesOfWhatIsLaidOverIt) {
    const Image shot = testing::makeImage(48, 32, testing::noise);
    BeautifySettings settings = bare();
    settings.light = {0.2};
    purgeShared();
    renderBeautified(shot, settings, 1, std::nullopt, true);
    auto surfaceCount = [] { return RenderCache::shared().counts().surfaces; };
    ASSERT_EQ(surfaceCount(), 1u);
    // A change of light keeps the stored surface, so the count stays at one.
    settings.light = {0.7};
    renderBeautified(shot, settings, 1, std::nullopt, true);
    EXPECT_EQ(surfaceCount(), 1u);
    // A border width change makes a new surface, so a second one is stored.
    settings.inset.width = 0.05;
    renderBeautified(shot, settings, 1, std::nullopt, true);
    EXPECT_EQ(surfaceCount(), 2u);
}

TEST(RenderBeautifiedTest, CachedAndUncachedRendersAgree) {
    const Image shot = testing::makeImage(48, 32, testing::noise);
    const BeautifySettings& settings = BeautifySettings::standard();
    purgeShared();
    // An uncached render, a cached render on an empty cache and a cached render on a full one must
    // give identical bytes.
    const Image uncached = renderBeautified(shot, settings, 1, std::nullopt, false);
    const Image cold = renderBeautified(shot, settings, 1, std::nullopt, true);
    const Image warm = renderBeautified(shot, settings, 1, std::nullopt, true);
    EXPECT_TRUE(sameBytes(uncached, cold));
    EXPECT_TRUE(sameBytes(cold, warm));
}

TEST(RenderBeautifiedTest, RendersOnSeveralThreadsAtOnce) {
    const Image shot = testing::makeImage(64, 40, testing::noise);
    const BeautifySettings& settings = BeautifySettings::standard();
    // The reference is rendered without the cache, and the cache is emptied again so the threads
    // start with nothing stored.
    purgeShared();
    const Image reference = renderBeautified(shot, settings, 1, std::nullopt, false);
    purgeShared();
    std::vector<Image> results(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // i is captured by value so each thread writes its own slot; even-numbered threads use the
        // cache.
        threads.emplace_back([&, i] { results[i] = renderBeautified(shot, settings, 1, std::nullopt, i % 2 == 0); });
    }
    for (auto& t : threads) t.join();
    // Every thread's result must match the single-threaded reference byte for byte.
    for (const Image& r : results) EXPECT_TRUE(sameBytes(r, reference));
}

TEST(RenderBeautifiedTest, EveryBuiltInLookRendersInEveryFrame) {
    const Image shot = testing::makeImage(48, 30, testing::noise);
    // Colours sampled from the shot are passed to each look, which may use them for its settings.
    const std::optional<ScreenshotColors> colors = screenshotColors(shot);
    for (const Look& look : Look::builtIn()) {
        for (FrameStyle frame : allFrameStyles) {
            for (bool flat : {false, true}) {
                const BeautifySettings settings = look.settings(colors, frame, flat);
                const RenderLayout layout(shot, settings, 1);
                Image result;
                // Half of them through the layer cache, the other half without it.
                ASSERT_NO_THROW(result = renderBeautified(shot, settings, 1, std::nullopt, flat))
                    << look.id << " " << rawValue(frame);
                ASSERT_EQ(result.size(), layout.canvasSize) << look.id << " " << rawValue(frame);
                const bool opaqueBackdrop = settings.background.kind() != Background::Kind::transparent;
                // The corner pixel is fully opaque exactly when the backdrop is not transparent.
                EXPECT_EQ(at(result, 0, 0).a == 255, opaqueBackdrop) << look.id << " " << rawValue(frame);
                // Something of the shot shows at the centre of its rectangle.
                const Rect r = layout.shotRect;
                // A non-zero alpha at the centre of the shot rectangle shows that the shot was
                // drawn.
                EXPECT_GT(atPoint(result, r.midX(), r.midY()).a, 0) << look.id << " " << rawValue(frame);
            }
        }
    }
}

}  // namespace
}  // namespace pelmora
