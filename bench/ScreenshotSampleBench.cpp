#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/image/Image.h"
#include "render/ScreenshotSample.h"

using namespace pelmora;
using namespace pelmora::platform;

namespace {

// A screenshot-like image: bands of colour with grey text-like stripes.
Image screenshot(int width, int height, PixelDepth depth) {
    auto buffer = ImageBuffer::make(width, height, PixelDepth::eight);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->row(y);
        for (int x = 0; x < width; ++x) {
            const bool stripe = (y / 12) % 3 == 0 && (x / 7) % 5 != 0;
            row[4 * x] = stripe ? 60 : std::uint8_t(40 + x % 180);
            row[4 * x + 1] = stripe ? 60 : std::uint8_t(90 + y % 120);
            row[4 * x + 2] = stripe ? 60 : 200;
            row[4 * x + 3] = 255;
        }
    }
    Image image = std::move(*buffer).freeze();
    if (depth == PixelDepth::sixteen) {
        image = *Image::fromQImage(image.qImage().convertToFormat(QImage::Format_RGBA64_Premultiplied),
                                   PixelDepth::sixteen);
    }
    return image;
}

// The one downscale to 32 x 32 dominates; the analysis of 1024 pixels is small beside it.
// Real time, since the downscale may spread over threads.
void BM_ScreenshotColors(benchmark::State& state) {
    const Image image = screenshot(int(state.range(0)), int(state.range(1)),
                                   state.range(2) ? PixelDepth::sixteen : PixelDepth::eight);
    for (auto _ : state) benchmark::DoNotOptimize(screenshotColors(image));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

}  // namespace

BENCHMARK(BM_ScreenshotColors)
    ->Args({1440, 900, 0})
    ->Args({2880, 1800, 0})
    ->Args({5120, 2880, 0})
    ->Args({2880, 1800, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
