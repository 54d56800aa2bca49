#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/filters/FilterContext.h"
#include "platform/filters/FilterImage.h"
#include "render/RenderError.h"
#include "render/RenderFoundations.h"
#include "render/Shadows.h"

namespace pelmora {
namespace {

using platform::GraphicsContext;
using platform::Image;
using platform::Path;
using platform::Pixel8;
using platform::Rect;
using namespace platform::testing_support;

const RGBAColor black{0, 0, 0, 1};

TEST(ShadowImageTest, ReductionGrowsWithTheBlurUpToFour) {
    struct Case {
        double blur;
        double reduction;
    };
    const Case cases[] = {{0, 1}, {5.9, 1}, {11.9, 1}, {12, 2}, {17.9, 2}, {18, 3}, {24, 4}, {30, 4}, {400, 4}};
    const Path outline = Path::rect({0, 0, 40, 30});
    for (const Case& c : cases) EXPECT_EQ(shadowImage({{0, 0}, c.blur, black}, outline).reduction, c.reduction) << c.blur;
}

TEST(ShadowImageTest, FrameIsTheOutlineGrownByThePad) {
    struct Case {
        ShadowCast cast;
        Rect frame;
        int width, height;
    };
    const Case cases[] = {
        {{{0, -8}, 10, black}, {-10, 0, 140, 90}, 140, 90},  // pad 20, reduction 1
        {{{0, 0}, 13, black}, {-5, 5, 130, 80}, 65, 40},     // pad 15, reduction 2
        {{{3.5, 0}, 0.2, black}, {4, 14, 112, 62}, 112, 62}, // pad ceil(3.7) + 2 = 6
    };
    const Path outline = Path::rect({10, 20, 100, 50});
    for (const Case& c : cases) {
        const auto layer = shadowImage(c.cast, outline);
        EXPECT_EQ(layer.frame, c.frame);
        EXPECT_EQ(layer.image.width(), c.width);
        EXPECT_EQ(layer.image.height(), c.height);
    }
}

TEST(ShadowImageTest, SilhouetteIsMovedByTheOffsetAndFadesOutWithinThePad) {
    // Outline (10, 20, 100, 50), offset (6, -8), blur 10: the shadow covers (16, 12, 100, 50)
    // with soft edges; its frame starts at (-10, 0).
    const ShadowCast cast{{6, -8}, 10, {0.35, 0, 0, 1}};
    const auto layer = shadowImage(cast, Path::rect({10, 20, 100, 50}));
    ASSERT_EQ(layer.frame, (Rect{-10, 0, 140, 90}));
    const Image& image = layer.image;
    auto alphaAt = [&](double ux, double uy) { return at(image, int(ux - layer.frame.minX()), int(uy - layer.frame.minY())).a; };

    // Deep inside, the full colour; the colour is the cast's.
    EXPECT_TRUE(near(at(image, 66 - -10, 37), premultiplied(0.35, 0, 0, 1), 1));
    // Half the coverage on each moved edge (bottom y = 12, top y = 62, left x = 16, right
    // x = 116): the two pixels either side of it add up to full coverage.
    EXPECT_NEAR(alphaAt(66, 11) + alphaAt(66, 12), 255, 3);
    EXPECT_NEAR(alphaAt(66, 61) + alphaAt(66, 62), 255, 3);
    EXPECT_NEAR(alphaAt(15, 37) + alphaAt(16, 37), 255, 3);
    EXPECT_NEAR(alphaAt(115, 37) + alphaAt(116, 37), 255, 3);
    EXPECT_GT(alphaAt(66, 13), alphaAt(66, 11) + 10);
    // Symmetric about the moved centre.
    for (int k = 5; k < 30; k += 4) EXPECT_NEAR(alphaAt(66, 37 + k), alphaAt(66, 36 - k), 1) << k;
    // Faded out before the bitmap's border: nothing is lost at the edge.
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_LE(at(image, x, 0).a, 1);
        EXPECT_LE(at(image, x, image.height() - 1).a, 1);
    }
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_LE(at(image, 0, y).a, 1);
        EXPECT_LE(at(image, image.width() - 1, y).a, 1);
    }
}

TEST(ShadowImageTest, EmptyOutlineFailsWithAnEmptySize) {
    try {
        shadowImage({{0, -4}, 6, black}, Path());
        FAIL() << "no error";
    } catch (const RenderError& e) {
        EXPECT_EQ(e, RenderError::contextCreationFailed({0, 0}));
    }
}

TEST(ShadowLayerTest, CombinesCastsOverTheUnionOfTheirFrames) {
    const Path outline = Path::rect({0, 0, 60, 40});
    const ShadowCast wide{{0, -20}, 8, {0, 0, 0, 0.5}};
    const ShadowCast contact{{10, 0}, 2, {0, 0, 0, 0.4}};
    const auto first = shadowImage(wide, outline);
    const auto second = shadowImage(contact, outline);
    const auto layer = shadowLayer({wide, contact}, outline, nullptr);
    const Rect f1 = first.frame, f2 = second.frame;
    const double x0 = std::min(f1.minX(), f2.minX()), y0 = std::min(f1.minY(), f2.minY());
    EXPECT_EQ(layer.frame, (Rect{x0, y0, std::max(f1.maxX(), f2.maxX()) - x0, std::max(f1.maxY(), f2.maxY()) - y0}));
    EXPECT_EQ(layer.reduction, 1);
    ASSERT_EQ(layer.image.width(), int(layer.frame.width()));
    auto alphaAt = [&](double ux, double uy) { return at(layer.image, int(ux - x0), int(uy - y0)).a; };
    // Where only the wide cast falls, its opacity; where both fall, the second over the first.
    EXPECT_NEAR(alphaAt(30, -10), 0.5 * 255, 2);
    EXPECT_NEAR(alphaAt(40, 10), (0.4 + 0.5 * 0.6) * 255, 2);
    EXPECT_NEAR(alphaAt(65, 30), 0.4 * 255, 2);
}

TEST(ShadowLayerTest, ReducedCastsAreScaledBackToFullSize) {
    const Path outline = Path::rect({0, 0, 200, 100});
    const ShadowCast soft{{0, 0}, 30, {0, 0, 0, 1}};
    const auto layer = shadowLayer({soft}, outline, nullptr);
    const auto reduced = shadowImage(soft, outline);
    ASSERT_EQ(reduced.reduction, 4);
    EXPECT_EQ(layer.frame, reduced.frame);
    EXPECT_EQ(layer.image.width(), reduced.image.width() * 4);
    auto alphaAt = [&](double ux, double uy) {
        return at(layer.image, int(ux - layer.frame.minX()), int(uy - layer.frame.minY())).a;
    };
    EXPECT_NEAR(alphaAt(100, 50), 255, 3);   // the middle of the silhouette
    EXPECT_NEAR(alphaAt(-0.5, 50), 128, 14); // half on its edge
    EXPECT_LE(alphaAt(-31, 50), 3);          // beyond the blur
}

// The combined layer is what the filter operations give: each cast's alpha multiplied by its
// opacity, scaled up by its reduction, moved to its frame and laid over the casts before it.
// The filter form rounds every cast to 8 bits on the way, hence two levels.
TEST(ShadowLayerTest, MatchesTheFilterFormOfFadingScalingAndPlacing) {
    const Path outline = Path::roundedRect({0, 0, 300, 180}, 20, 20);
    const std::vector<ShadowCast> casts{{{-7, -25}, 40, {0.2, 0, 0.1, 0.6}},  // reduction 4
                                        {{2, -5}, 13, {0.1, 0, 0, 0.45}},     // reduction 2
                                        {{0, 3}, 3, {0, 0, 0.3, 0.3}}};       // reduction 1
    const auto layer = shadowLayer(casts, outline, nullptr);
    const Rect u = layer.frame;
    platform::FilterImage reference;
    for (const ShadowCast& cast : casts) {
        ShadowCast opaque = cast;
        opaque.color.alpha = 1;
        const auto part = shadowImage(opaque, outline);
        platform::ColorMatrix fade;
        fade.aVector = {0, 0, 0, cast.color.alpha};
        reference = platform::FilterImage::fromImage(part.image)
                        .colorMatrix(fade)
                        .scaled(part.reduction, part.reduction)
                        .translated(part.frame.minX() - u.minX(), part.frame.minY() - u.minY())
                        .composited(reference);
    }
    const Image expected = *sharedFilterContext().render(reference, {0, 0, u.width(), u.height()});
    ASSERT_EQ(layer.image.width(), expected.width());
    ASSERT_EQ(layer.image.height(), expected.height());
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const Pixel8 a = layer.image.pixel(x, y), b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
    EXPECT_LE(worst, 2);
}

TEST(ShadowLayerTest, OpacityAloneReusesTheRasterisedCasts) {
    RenderCache cache;
    const Path outline = Path::roundedRect({0, 0, 80, 50}, 6, 6);
    const ShadowCast cast{{0, -6}, 14, {0.1, 0, 0, 0.6}};
    shadowLayer({cast}, outline, &cache);
    ShadowCast opaque = cast;
    opaque.color.alpha = 1;
    const RenderCache::ShadowKey key{outline, {opaque}};
    const auto stored = cache.shadow(key);
    ASSERT_TRUE(stored);

    ShadowCast fainter = cast;
    fainter.color.alpha = 0.3;
    const auto faded = shadowLayer({fainter}, outline, &cache);
    EXPECT_TRUE(cache.shadow(key)->image.isSameObject(stored->image));
    EXPECT_EQ(cache.counts().shadows, 1u);
    EXPECT_NEAR(at(faded.image, 40 - int(faded.frame.minX()), 19 - int(faded.frame.minY())).a, 0.3 * 255, 2);
}

// A flat 100 x 60 shot at (50, 40) on a white 200 x 160 canvas.
RenderLayout flatLayout() {
    RenderLayout layout;
    layout.canvasSize = {200, 160};
    layout.shotRect = {50, 40, 100, 60};
    layout.sourcePixelSize = {100, 60};
    return layout;
}

GraphicsContext whiteCanvas() {
    GraphicsContext ctx = context(200, 160);
    ctx.setFillColor(white);
    ctx.fillRect({0, 0, 200, 160});
    return ctx;
}

TEST(DrawShadowsTest, ShadowFallsAtTheShotsPlaceMovedByTheOffset) {
    GraphicsContext ctx = whiteCanvas();
    const std::vector<ShadowCast> casts{{{0, -10}, 6, black}};
    drawShadows(casts, Path::rect({0, 0, 100, 60}), ctx, flatLayout(), nullptr);
    const Image image = std::move(ctx).takeImage();
    // The silhouette lies over (50, 30, 100, 60) on the canvas.
    EXPECT_LE(at(image, 100, 60).r, 2);
    EXPECT_NEAR(at(image, 100, 29).r + at(image, 100, 30).r, 255, 3);  // its bottom edge
    EXPECT_NEAR(at(image, 49, 60).r + at(image, 50, 60).r, 255, 3);    // its left edge
    EXPECT_EQ(at(image, 100, 15), (Pixel8{255, 255, 255, 255}));  // below the fade
    EXPECT_EQ(at(image, 100, 105), (Pixel8{255, 255, 255, 255})); // above it
    EXPECT_EQ(at(image, 10, 60), (Pixel8{255, 255, 255, 255}));
}

TEST(DrawShadowsTest, ATiltedShotIsPlacedByItsProjectionsSize) {
    // The shot rectangle is half the projection's size, so the layer's frame origin
    // (-18, -18) is halved before the shot's origin is added: the layer lands at (41, 31)
    // rather than (32, 22), and is drawn at its own size.
    RenderLayout layout = flatLayout();
    layout.projection = PerspectiveProjection({0, 0}, {200, 0}, {200, 120}, {0, 120}, {200, 120});
    GraphicsContext ctx = whiteCanvas();
    drawShadows({{{0, -10}, 6, black}}, Path::rect({0, 0, 100, 60}), ctx, layout, nullptr);
    const Image image = std::move(ctx).takeImage();
    // The silhouette now spans x 59 to 159 and y 39 to 99.
    EXPECT_NEAR(at(image, 58, 70).r + at(image, 59, 70).r, 255, 3);
    EXPECT_NEAR(at(image, 100, 38).r + at(image, 100, 39).r, 255, 3);
    EXPECT_LE(at(image, 150, 70).r, 2);
    EXPECT_EQ(at(image, 52, 70), (Pixel8{255, 255, 255, 255}));
}

TEST(DrawShadowsTest, CastsWithoutOffsetOrBlurDrawNothing) {
    GraphicsContext ctx = whiteCanvas();
    // Not even the empty outline fails: there is nothing to cast.
    drawShadows({{{0, 0}, 0, black}}, Path(), ctx, flatLayout(), nullptr);
    drawShadows({}, Path(), ctx, flatLayout(), nullptr);
    const Image image = std::move(ctx).takeImage();
    EXPECT_EQ(at(image, 100, 60), (Pixel8{255, 255, 255, 255}));
}

TEST(DrawShadowsTest, EmptyOutlineFailsAndDrawsNothing) {
    GraphicsContext ctx = whiteCanvas();
    EXPECT_THROW(drawShadows({{{0, -4}, 5, black}}, Path(), ctx, flatLayout(), nullptr), RenderError);
    EXPECT_EQ(at(std::move(ctx).takeImage(), 100, 60), (Pixel8{255, 255, 255, 255}));
}

TEST(DrawShadowsTest, WithACacheAnUnchangedShadowIsDrawnFromIt) {
    RenderCache cache;
    const Path outline = Path::rect({0, 0, 100, 60});
    const std::vector<ShadowCast> casts{{{0, -10}, 6, {0, 0, 0, 0.5}}, {{0, 0}, 0, black}};
    GraphicsContext first = whiteCanvas();
    drawShadows(casts, outline, first, flatLayout(), &cache);
    // The dropped cast is not part of the key; the rasterised cast and the layer are stored.
    const RenderCache::ShadowKey layerKey{outline, {casts[0]}};
    ASSERT_TRUE(cache.shadow(layerKey));
    const Image stored = cache.shadow(layerKey)->image;
    GraphicsContext second = whiteCanvas();
    drawShadows(casts, outline, second, flatLayout(), &cache);
    EXPECT_TRUE(cache.shadow(layerKey)->image.isSameObject(stored));
    const Image a = std::move(first).takeImage(), b = std::move(second).takeImage();
    EXPECT_EQ(at(a, 100, 45), at(b, 100, 45));
    EXPECT_NEAR(at(a, 100, 45).r, 128, 2);  // half-opaque black over white
}

TEST(DrawShadowsTest, WithoutACacheBandsGiveTheWholeLayersPixels) {
    // Two casts, one reduced, the lower one wider than the canvas: bands of a few rows,
    // one band, and the whole layer the cache keeps all draw the same pixels.
    const Path outline = Path::roundedRect({0, 0, 100, 60}, 12, 12);
    const std::vector<ShadowCast> casts{{{3, -12}, 30, {0, 0, 0, 0.6}}, {{-1, -3}, 5, {0.2, 0, 0.4, 0.5}}};
    RenderCache cache;
    GraphicsContext cached = whiteCanvas();
    drawShadows(casts, outline, cached, flatLayout(), &cache);
    const Image expected = std::move(cached).takeImage();
    for (const double bandPixels : {1.0, 700.0, 1e12}) {
        GraphicsContext banded = whiteCanvas();
        drawShadows(casts, outline, banded, flatLayout(), nullptr, bandPixels);
        const Image image = std::move(banded).takeImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(at(image, x, y), at(expected, x, y)) << bandPixels << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace pelmora
