#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/image/Image.h"
#include "render/BalanceEdges.h"
#include "render/EdgeMatch.h"

using namespace pelmora;
using platform::Image;
using platform::ImageBuffer;

namespace {

// A 5K screenshot: busy content inside an uneven flat grey border, which balancing trims
// on the left and then pads out all round.
const Image& flatBorderScreenshot() {
    static const Image image = [] {
        const int width = 5120, height = 2880;
        auto buffer = ImageBuffer::make(width, height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = buffer->row(y);
            for (int x = 0; x < width; ++x) {
                const bool content = x >= 400 && x < width - 120 && y >= 100 && y < height - 100;
                std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
                h ^= h >> 13;
                row[4 * x + 0] = content ? std::uint8_t(h) : 236;
                row[4 * x + 1] = content ? std::uint8_t(h >> 8) : 236;
                row[4 * x + 2] = content ? std::uint8_t(h >> 16) : 240;
                row[4 * x + 3] = 255;
            }
        }
        return std::move(*buffer).freeze();
    }();
    return image;
}

}  // namespace

static void BM_BalanceEdgesFlatBorder(benchmark::State& state) {
    const Image& source = flatBorderScreenshot();
    for (auto _ : state) {
        const Image result = balanceEdges(source);
        if (result.width() <= 5120 - 280 || result.isSameObject(source)) {
            state.SkipWithError("the screenshot was not padded");
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BalanceEdgesFlatBorder)->Unit(benchmark::kMillisecond)->UseRealTime();

// The analysis alone: the two reduced copies and the scans, without the padded bitmap.
static void BM_BalancePlanFlatBorder(benchmark::State& state) {
    const Image& source = flatBorderScreenshot();
    for (auto _ : state) benchmark::DoNotOptimize(balancePlan(source));
}
BENCHMARK(BM_BalancePlanFlatBorder)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_EdgeColor(benchmark::State& state) {
    const Image& source = flatBorderScreenshot();
    for (auto _ : state) benchmark::DoNotOptimize(EdgeMatch::edgeColor(source));
}
BENCHMARK(BM_EdgeColor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full-size padded bitmap alone: a fresh bitmap larger than the screenshot, so the
// first touch of its pages weighs as much as the pixel work.
static void BM_PaddedImage(benchmark::State& state) {
    const Image& source = flatBorderScreenshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            paddedImage(source, 200, 200, {0.5, 0.5, 0.5, 1}, platform::PixelDepth::eight));
    }
}
BENCHMARK(BM_PaddedImage)->Unit(benchmark::kMillisecond)->UseRealTime();
