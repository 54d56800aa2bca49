#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include <QPainter>
#include <QTransform>

#include "platform/filters/FilterContext.h"
#include "platform/filters/FilterImage.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/image/Image.h"
#include "platform/tasks/RenderPool.h"

using namespace pelmora::platform;

// Time is on the clock; the CPU column adds up every thread of the process, so a change
// that only moves work between threads, or spins waiting, shows there.
namespace {

constexpr int kSide = 8000;

// One 8000 x 8000 opaque picture with detail everywhere, made once for every benchmark.
const Image& bigImage() {
    static const Image image = [] {
        auto buffer = ImageBuffer::make(kSide, kSide, PixelDepth::eight, ImageBuffer::Initial::uninitialised);
        RenderPool::shared().parallelFor(kSide, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                std::uint8_t* row = buffer->row(y);
                for (int x = 0; x < kSide; ++x) {
                    row[4 * x + 0] = std::uint8_t(x * 7 + y);
                    row[4 * x + 1] = std::uint8_t((x ^ y) * 3);
                    row[4 * x + 2] = std::uint8_t(y * 5 - x);
                    row[4 * x + 3] = 255;
                }
            }
        });
        return std::move(*buffer).freeze();
    }();
    return image;
}

// Renders once outside the timing: a render's buffers come back to the pixel store and
// serve the next one, which is the steady state of an editor re-rendering its preview.
void warmUp(const FilterImage& image, const Rect& rect) { benchmark::DoNotOptimize(FilterContext::shared().render(image, rect)); }

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 4);
}

// The memory floor: one read and one write of every pixel, rows split over the pool,
// into a buffer that already exists.
void BM_Filter_CopyFloor(benchmark::State& state) {
    const Image& source = bigImage();
    auto target = ImageBuffer::make(kSide, kSide);
    for (auto _ : state) {
        RenderPool::shared().parallelFor(kSide, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) std::memcpy(target->row(y), source.row(y), std::size_t(kSide) * 4);
        });
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// What the render engine asks for: clamp, blur, crop back, render into a new bitmap.
void BM_Filter_GaussianBlurSigma20(benchmark::State& state) {
    const auto source = FilterImage::fromImage(bigImage());
    const auto blurred = source.clampedToExtent().gaussianBlurred(20).cropped(source.extent());
    warmUp(blurred, source.extent());
    for (auto _ : state) {
        auto out = FilterContext::shared().render(blurred, source.extent());
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_GaussianBlurSigma20)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The bitmap blur in place, as context shadows use it.
void BM_Filter_GaussianBlurInPlaceSigma20(benchmark::State& state) {
    auto buffer = ImageBuffer::make(kSide, kSide);
    std::memcpy(buffer->row(0), bigImage().row(0), std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        gaussianBlur(*buffer, 20, BlurEdges::replicate);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_GaussianBlurInPlaceSigma20)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A tilt of the kind the shot layer makes: corners in filter space (y up).
struct Quad {
    Point bottomLeft{0, 0}, bottomRight{9000, 400}, topRight{8200, 7600}, topLeft{600, 8000};
    double width = 9000, height = 8000;
};

void BM_Filter_PerspectiveWarp(benchmark::State& state) {
    const Quad q;
    const auto warped = FilterImage::fromImage(bigImage()).perspectiveTransformed(q.topLeft, q.topRight,
                                                                                  q.bottomRight, q.bottomLeft);
    warmUp(warped, {0, 0, q.width, q.height});
    for (auto _ : state) {
        auto out = FilterContext::shared().render(warped, {0, 0, q.width, q.height});
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_PerspectiveWarp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// QPainter's own projective image drawing of the same warp, bilinear, into a cleared bitmap.
void BM_Filter_QPainterQuadToQuad(benchmark::State& state) {
    const Quad q;
    const QImage& source = bigImage().qImage();
    QImage target(int(q.width), int(q.height), QImage::Format_RGBA8888_Premultiplied);
    const double h = q.height;
    QTransform transform;
    QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(kSide, 0), QPointF(kSide, kSide), QPointF(0, kSide)}),
                           QPolygonF({QPointF(q.topLeft.x, h - q.topLeft.y), QPointF(q.topRight.x, h - q.topRight.y),
                                      QPointF(q.bottomRight.x, h - q.bottomRight.y),
                                      QPointF(q.bottomLeft.x, h - q.bottomLeft.y)}),
                           transform);
    target.fill(Qt::transparent);  // its pages touched once, outside the timing, as ours are
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transform);
        painter.drawImage(QPointF(0, 0), source);
        painter.end();
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_QPainterQuadToQuad)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Filter_LanczosHalving(benchmark::State& state) {
    const auto halved = FilterImage::fromImage(bigImage()).lanczosScaled(0.5, 1);
    warmUp(halved, {0, 0, kSide / 2, kSide / 2});
    for (auto _ : state) {
        auto out = FilterContext::shared().render(halved, {0, 0, kSide / 2, kSide / 2});
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_LanczosHalving)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Filter_QImageScaledSmooth(benchmark::State& state) {
    const QImage& source = bigImage().qImage();
    for (auto _ : state) {
        QImage out = source.scaled(kSide / 2, kSide / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}
BENCHMARK(BM_Filter_QImageScaledSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
