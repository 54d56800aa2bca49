/*
 * Times the render stages one by one on two canvas sizes picked by the benchmark argument:
 * backdrops, glow, grain, shadows (uncached, cached, with changing opacity, and the two parts of
 * an uncached shadow), the light layer, and the focus effect and mask. Each benchmark builds a
 * canvas filled with one flat colour and a layout from shotLayout, which sets the layout's fields
 * directly rather than deriving them from settings, then calls a single stage inside the timed
 * loop. Where a stage caches, one call before the loop fills the cache, so the loop measures only
 * the cached path. setCounters turns the canvas area times the iteration count into a
 * megapixel-per-second rate.
 */
#include <mutex>

#include <benchmark/benchmark.h>

#include "look/Background.h"
#include "platform/filters/FilterImage.h"
#include "platform/graphics/GraphicsContext.h"
#include "render/BackdropDrawing.h"
#include "render/FocusEffect.h"
#include "render/GlowDrawing.h"
#include "render/Grain.h"
#include "render/LightAndSheen.h"
#include "render/RenderCache.h"
#include "render/RenderFoundations.h"
#include "render/Shadows.h"

using namespace pelmora;
using platform::GraphicsContext;
using platform::Image;
using platform::Path;
using platform::Rect;
using platform::Size;

// Two canvases: the settled preview of a 2880 x 1800 shot, and an export of it at scale 2.
static const Size canvases[] = {{2600, 1922}, {7200, 5300}};

// The argument indexes canvases directly, so only 0 (preview) and 1 (export) are valid; every
// registration in this file passes exactly those two.
static Size canvasOf(const benchmark::State& state) { return canvases[state.range(0)]; }

// Fills the whole context with an opaque grey before any stage runs, so each stage draws over the
// same opaque canvas rather than over empty pixels.
static GraphicsContext canvas(Size size) {
    auto ctx = GraphicsContext::make(int(size.width), int(size.height));
    ctx->setInterpolationQuality(platform::InterpolationQuality::high);
    ctx->setFillColor({0.4, 0.45, 0.5, 1});
    ctx->fillRect({0, 0, size.width, size.height});
    return std::move(*ctx);
}

static void setCounters(benchmark::State& state, Size size) {
    // kIsRate divides the value by the measured time. For example, 2600 x 1922 is about 5.0
    // megapixels, so 100 iterations in one second report about 500 Mpx/s.
    state.counters["Mpx/s"] = benchmark::Counter(size.width * size.height * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
}

// A flat shot on the canvas as the layout places it: the standard composition without tilt,
// whose shadow margin makes the canvas 1.204 times the box.
static RenderLayout shotLayout(Size size) {
    BeautifySettings settings;
    settings.tilt = TiltSettings::flat();
    // Worked numbers: 2600 / 1.204 = 2159.5, rounded to 2159, and 2159 * 1800 / 2880 = 1349.4,
    // rounded to 1349. For 7200 the box is 5980 x 3738.
    const double boxWidth = std::round(size.width / 1.204), boxHeight = std::round(boxWidth * 1800 / 2880);
    RenderLayout layout;
    layout.canvasSize = size;
    layout.sourcePixelSize = {boxWidth, boxHeight};
    // Centres the box on the canvas. For the preview, (2600 - 2159) / 2 = 220.5 rounds to 221, and
    // (1922 - 1349) / 2 = 286.5 rounds to 287.
    layout.shotRect = {std::round((size.width - boxWidth) / 2), std::round((size.height - boxHeight) / 2), boxWidth, boxHeight};
    // settings.cornerRadius acts as a fraction of half the shorter side, and the result is rounded
    // to whole pixels.
    layout.cornerRadius = std::round(std::min(boxWidth, boxHeight) * 0.5 * settings.cornerRadius);
    layout.shadowCasts = RenderLayout::shadowCastsFor(settings.clamped(), boxWidth);
    layout.glow = RenderLayout::glowLayout(settings.clamped(), layout.shotRect);
    layout.grainStrength = settings.grain.strength;
    // The export canvas (7200 wide) gets grain scale 2 and the preview gets 1, so grain is timed
    // at the scale each canvas would use.
    layout.grainScale = size.width > 5000 ? 2 : 1;
    // The focus is laid out in the shot's own coordinates, with its origin at the box's corner
    // rather than the canvas's.
    layout.focus = RenderLayout::focusLayout(settings.focus, boxWidth, {0, 0, boxWidth, boxHeight});
    layout.lightStrength = 0.5;
    layout.sheenStrength = 0.6;
    layout.tilt = {-18, 8, 0, 2.2};
    return layout;
}

// The shot's outline in source-pixel coordinates at the origin, rounded with the layout's corner
// radius; every shadow benchmark passes it as the shape the casts are made from.
static Path outlineOf(const RenderLayout& layout) {
    return Path::roundedRect({0, 0, layout.sourcePixelSize.width, layout.sourcePixelSize.height}, layout.cornerRadius,
                             layout.cornerRadius);
}

static void BM_BackdropSolid(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    // The same context is drawn over on every iteration with nothing cleared between, so each call
    // costs the same as the one before.
    for (auto _ : state) drawBackdrop(Background::solid({0.2, 0.3, 0.4, 1}), ctx, size);
    setCounters(state, size);
}
BENCHMARK(BM_BackdropSolid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BackdropLinearGradient(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    for (auto _ : state) drawBackdrop(Background::standard(), ctx, size);
    setCounters(state, size);
}
BENCHMARK(BM_BackdropLinearGradient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BackdropMesh(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    const Background mesh = Background::mesh(
        {0.1, 0.1, 0.3, 1}, {MeshBlob{{0.9, 0.3, 0.5, 0.9}, 0.2, 0.3, 0.6}, MeshBlob{{0.2, 0.8, 0.9, 0.8}, 0.8, 0.7, 0.5},
                             MeshBlob{{1, 0.8, 0.2, 0.7}, 0.5, 0.5, 0.4}});
    for (auto _ : state) drawBackdrop(mesh, ctx, size);
    setCounters(state, size);
}
BENCHMARK(BM_BackdropMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Glow(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    const RenderLayout layout = shotLayout(size);
    for (auto _ : state) drawGlow(ctx, layout.glow);
    setCounters(state, size);
}
BENCHMARK(BM_Glow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Grain(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    const RenderLayout layout = shotLayout(size);
    drawGrain(ctx, layout);  // the tile is made once and then cached
    for (auto _ : state) drawGrain(ctx, layout);
    setCounters(state, size);
}
BENCHMARK(BM_Grain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Export: no cache, the casts rasterised and combined on every call.
static void BM_ShadowsUncached(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    const RenderLayout layout = shotLayout(size);
    const Path outline = outlineOf(layout);
    // A null cache makes every call rasterise and combine the casts again.
    for (auto _ : state) drawShadows(layout.shadowCasts, outline, ctx, layout, nullptr);
    setCounters(state, size);
}
BENCHMARK(BM_ShadowsUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Preview with an unchanged shadow: the combined layer comes from the cache.
static void BM_ShadowsCached(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    const RenderLayout layout = shotLayout(size);
    const Path outline = outlineOf(layout);
    // A cache instance of this benchmark's own, separate from RenderCache::shared(), so entries
    // from other benchmarks play no part.
    RenderCache cache;
    drawShadows(layout.shadowCasts, outline, ctx, layout, &cache);  // fills the cache
    for (auto _ : state) drawShadows(layout.shadowCasts, outline, ctx, layout, &cache);
    setCounters(state, size);
}
BENCHMARK(BM_ShadowsCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Preview while the opacity is scrubbed: casts from the cache, combined anew.
static void BM_ShadowsOpacityChange(benchmark::State& state) {
    const Size size = canvasOf(state);
    GraphicsContext ctx = canvas(size);
    RenderLayout layout = shotLayout(size);
    const Path outline = outlineOf(layout);
    RenderCache cache;
    drawShadows(layout.shadowCasts, outline, ctx, layout, &cache);  // the casts are rasterised once
    int step = 0;
    for (auto _ : state) {
        // The step advances once per cast, so the opacities change on every call and cycle through
        // 0.200 to 0.299. With two casts, the first call uses 0.200 and 0.201 and the next uses
        // 0.202 and 0.203.
        for (ShadowCast& cast : layout.shadowCasts) cast.color.alpha = 0.2 + 0.001 * (step++ % 100);
        drawShadows(layout.shadowCasts, outline, ctx, layout, &cache);
    }
    setCounters(state, size);
}
BENCHMARK(BM_ShadowsOpacityChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LightLayer(benchmark::State& state) {
    const Size size = canvasOf(state);
    const RenderLayout layout = shotLayout(size);
    // No canvas is involved here: only building the light layer at the canvas's size is timed.
    for (auto _ : state) benchmark::DoNotOptimize(lightLayer(layout, size.width, size.height));
    setCounters(state, size);
}
BENCHMARK(BM_LightLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The focus effect on a surface of the canvas's size, rendered whole.
static void BM_FocusEffect(benchmark::State& state) {
    const Size size = canvasOf(state);
    RenderLayout layout = shotLayout(size);
    // The focus is laid out over the whole canvas rather than the box, so the effect spans the
    // full surface that gets rendered.
    layout.focus = RenderLayout::focusLayout(BeautifySettings().focus, size.width, {0, 0, size.width, size.height});
    auto buffer = platform::ImageBuffer::make(int(size.width), int(size.height));
    // Fills all four bytes of every pixel with a varied pattern whose bytes are all 128 or above,
    // so the effect runs on non-uniform pixels.
    for (int y = 0; y < buffer->height(); ++y)
        for (int x = 0; x < 4 * buffer->width(); ++x) buffer->row(y)[x] = std::uint8_t((x * 7) ^ y) | 0x80;
    const platform::FilterImage image = platform::FilterImage::fromImage(std::move(*buffer).freeze());
    for (auto _ : state)
        benchmark::DoNotOptimize(sharedFilterContext().render(applyFocus(image, layout), {0, 0, size.width, size.height}));
    setCounters(state, size);
}
BENCHMARK(BM_FocusEffect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of an uncached shadow: one cast rasterised, and the casts combined.
static void BM_ShadowImageWideCast(benchmark::State& state) {
    const Size size = canvasOf(state);
    const RenderLayout layout = shotLayout(size);
    const Path outline = outlineOf(layout);
    // Rasterises only the first cast, and sets no rate counter, so this benchmark reports time
    // alone.
    for (auto _ : state) benchmark::DoNotOptimize(shadowImage(layout.shadowCasts[0], outline));
}
BENCHMARK(BM_ShadowImageWideCast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ShadowLayerFromCachedCasts(benchmark::State& state) {
    const Size size = canvasOf(state);
    const RenderLayout layout = shotLayout(size);
    const Path outline = outlineOf(layout);
    RenderCache cache;
    // One call before the loop leaves the casts in the cache; the loop then times only combining
    // them.
    shadowLayer(layout.shadowCasts, outline, &cache);
    for (auto _ : state) benchmark::DoNotOptimize(shadowLayer(layout.shadowCasts, outline, &cache));
    setCounters(state, size);
}
BENCHMARK(BM_ShadowLayerFromCachedCasts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FocusMask(benchmark::State& state) {
    const Size size = canvasOf(state);
    const auto focus = RenderLayout::focusLayout(BeautifySettings().focus, size.width, {0, 0, size.width, size.height});
    for (auto _ : state) {
        // The mask is built anew on every iteration, and rendering it over the whole canvas makes
        // it produce pixels.
        const auto mask = focusMask(*focus, int(size.width), int(size.height));
        benchmark::DoNotOptimize(sharedFilterContext().render(*mask, {0, 0, size.width, size.height}));
    }
    setCounters(state, size);
}
BENCHMARK(BM_FocusMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
