#include <benchmark/benchmark.h>

#include "look/BeautifySettings.h"
#include "render/RenderBeautified.h"
#include "render/RenderLayout.h"

using namespace pelmora;

// One layout of a tilted, framed shot: the editor and the pipeline compute several of these
// for every preview, so it must stay a matter of microseconds.
static void BM_RenderLayoutTilted(benchmark::State& state) {
    BeautifySettings settings = BeautifySettings::standard();
    settings.padding = 0.1;
    settings.frame = FrameStyle::window;
    settings.inset.width = 0.02;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderLayout(platform::Size{2880, 1800}, settings, 0.75, 16.0 / 9.0));
    }
}
BENCHMARK(BM_RenderLayoutTilted);

// The focus outline of a tilted layout: a rounded rectangle flattened through the projection,
// redrawn on the stage while the area is dragged.
static void BM_FocusOutlineTilted(benchmark::State& state) {
    const RenderLayout layout(platform::Size{2880, 1800}, BeautifySettings::standard(), 1);
    const FocusSettings focus = BeautifySettings::standard().focus;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.focusOutline(focus, {1200, 800}));
    }
}
BENCHMARK(BM_FocusOutlineTilted);

// The shot layer's outline of a tilted shot: rounded rectangles flattened through the
// projection, made for every shot layer and compared as the shadow cache's key.
static void BM_ShotLayerOutlineTilted(benchmark::State& state) {
    BeautifySettings settings = BeautifySettings::standard();
    settings.frame = state.range(0) ? FrameStyle::stack : FrameStyle::window;
    const RenderLayout layout(platform::Size{2880, 1800}, settings, 1);
    for (auto _ : state) benchmark::DoNotOptimize(shotLayerOutline(layout));
}
BENCHMARK(BM_ShotLayerOutlineTilted)->ArgName("stack")->Arg(0)->Arg(1);
