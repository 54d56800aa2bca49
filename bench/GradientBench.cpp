#include <benchmark/benchmark.h>

#include <cmath>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "platform/graphics/GraphicsContext.h"

using namespace pelmora::platform;

// Full-canvas gradient fills at the size of a large export (5760 × 3600) and of a shot on
// a high-density screen (2880 × 1800). CPU time is that of the whole process, so the work
// of the render pool's threads counts too.

namespace {

const Gradient backdropRamp{{{0, Color{0.05, 0.07, 0.12, 1}}, {1, Color{0.16, 0.10, 0.22, 1}}}};
const Gradient glowRamp{{{0, Color{1, 1, 1, 0.35}}, {0.55, Color{1, 1, 1, 0.28 * 0.35}}, {1, Color{1, 1, 1, 0}}}};

}  // namespace

// Qt's own gradient fill of the same ramp, without the dither: the figure to compare with.
static void BM_GradientQtLinearFill(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    QLinearGradient ramp(0, 0, width * 0.3, height);
    ramp.setColorAt(0, QColor::fromRgbF(0.05f, 0.07f, 0.12f));
    ramp.setColorAt(1, QColor::fromRgbF(0.16f, 0.10f, 0.22f));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), ramp);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GradientQtLinearFill)
    ->Args({5760, 3600})
    ->Args({2880, 1800})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A dithered linear backdrop extended both ways: every pixel is written straight.
static void BM_GradientLinearBackdrop(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto context = GraphicsContext::make(width, height);
    for (auto _ : state) {
        context->drawLinearGradient(backdropRamp, {0, 0}, {width * 0.3, double(height)}, GradientExtension::both());
        benchmark::DoNotOptimize(context->width());
    }
}
BENCHMARK(BM_GradientLinearBackdrop)
    ->Args({5760, 3600})
    ->Args({2880, 1800})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A faint white glow over the backdrop, centred, reaching the canvas corners: blended
// source-over at the coverage of its circle.
static void BM_GradientGlow(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto context = GraphicsContext::make(width, height);
    context->drawLinearGradient(backdropRamp, {0, 0}, {width * 0.3, double(height)}, GradientExtension::both());
    const Point center{width / 2.0, height / 2.0};
    const double radius = std::hypot(width, height) / 2;
    for (auto _ : state) {
        context->drawRadialGradient(glowRamp, center, 0, center, radius, GradientExtension::none());
        benchmark::DoNotOptimize(context->width());
    }
}
BENCHMARK(BM_GradientGlow)
    ->Args({5760, 3600})
    ->Args({2880, 1800})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
