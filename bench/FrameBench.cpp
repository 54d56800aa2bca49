#include <benchmark/benchmark.h>

#include "platform/Image.h"
#include "render/EdgeRim.h"
#include "render/FrameRenderer.h"
#include "render/InsetBorder.h"
#include "render/RenderLayout.h"

using namespace pelmora;
using platform::Image;
using platform::ImageBuffer;

namespace {

// A 2880 x 1800 screenshot with some texture, so nothing is uniform by accident.
const Image& screenshot() {
    static const Image image = [] {
        auto buffer = ImageBuffer::make(2880, 1800);
        for (int y = 0; y < buffer->height(); ++y)
            for (int x = 0; x < 4 * buffer->width(); ++x) buffer->row(y)[x] = std::uint8_t(((x >> 4) ^ (y >> 2)) | 0x80);
        return std::move(*buffer).freeze();
    }();
    return image;
}

}  // namespace

// The chrome of each style around a full-size screenshot at export scale 1.
static void BM_FramedAtExportScale(benchmark::State& state) {
    const auto style = FrameStyle(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(FrameRenderer::framed(style, screenshot(), 1, 60, 1));
    state.SetLabel(std::string(rawValue(style)));
}
BENCHMARK(BM_FramedAtExportScale)
    ->Arg(int(FrameStyle::window))
    ->Arg(int(FrameStyle::browser))
    ->Arg(int(FrameStyle::stack))
    ->Arg(int(FrameStyle::glass))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Border (plain or matched) and rim of the same screenshot at scale 1.
static void BM_InsetAndEdge(benchmark::State& state) {
    BeautifySettings settings;
    settings.inset = {0.05, {1, 1, 1, 1}, state.range(0) != 0};
    settings.edge.strength = 1;
    const RenderLayout layout(screenshot(), settings, 1);
    for (auto _ : state) benchmark::DoNotOptimize(drawEdge(drawInset(screenshot(), layout), layout));
    state.SetLabel(state.range(0) ? "matched" : "plain");
}
BENCHMARK(BM_InsetAndEdge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rim of a stacked surface, whose outline is merged before it is stroked.
static void BM_StackEdge(benchmark::State& state) {
    BeautifySettings settings;
    settings.frame = FrameStyle::stack;
    settings.edge.strength = 1;
    const RenderLayout layout(screenshot(), settings, 1);
    const Image framed = FrameRenderer::framed(FrameStyle::stack, screenshot(), 1, layout.cornerRadius, 1);
    for (auto _ : state) benchmark::DoNotOptimize(drawEdge(framed, layout));
}
BENCHMARK(BM_StackEdge)->Unit(benchmark::kMillisecond)->UseRealTime();
