#include <benchmark/benchmark.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

using namespace pelmora::platform;

// The drop shadow of a large framed shot: a 2600 × 1900 rounded rectangle whose blurred
// coverage (blur 60) falls on a canvas that leaves room for it.
static void BM_ContextShadowOfRoundedRect(benchmark::State& state) {
    const double blur = double(state.range(0));
    for (auto _ : state) {
        auto ctx = GraphicsContext::make(2800, 2100);
        ctx->setShadow({{0, -20}, blur, {0, 0, 0, 0.35}});
        ctx->setFillColor({1, 1, 1, 1});
        ctx->fillPath(Path::roundedRect({100, 100, 2600, 1900}, 40, 40));
        benchmark::DoNotOptimize(std::move(*ctx).takeImage());
    }
}
BENCHMARK(BM_ContextShadowOfRoundedRect)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same shadow as the shadow layer rasterises it: at a quarter of the resolution, blur 15.
static void BM_ContextShadowReduced(benchmark::State& state) {
    for (auto _ : state) {
        auto ctx = GraphicsContext::make(700, 525);
        ctx->translate(1000, 0);  // the shape itself lies outside, only its shadow lands
        ctx->setShadow({{-1000, -5}, 15, {0, 0, 0, 1}});
        ctx->fillPath(Path::roundedRect({25, 25, 650, 475}, 10, 10));
        benchmark::DoNotOptimize(std::move(*ctx).takeImage());
    }
}
BENCHMARK(BM_ContextShadowReduced)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screenshot drawn into a preview a quarter of its size: averaged down, then placed.
static void BM_ContextStrongDownscale(benchmark::State& state) {
    auto source = ImageBuffer::make(2880, 1800);
    for (int y = 0; y < source->height(); ++y)
        for (int x = 0; x < 4 * source->width(); ++x) source->row(y)[x] = std::uint8_t((x ^ y) | 0x80);
    const Image image = std::move(*source).freeze();
    for (auto _ : state) {
        auto ctx = GraphicsContext::make(720, 450);
        ctx->setInterpolationQuality(InterpolationQuality::high);
        ctx->drawImage(image, {0, 0, 720, 450});
        benchmark::DoNotOptimize(std::move(*ctx).takeImage());
    }
}
BENCHMARK(BM_ContextStrongDownscale)->Unit(benchmark::kMillisecond)->UseRealTime();
