#include <benchmark/benchmark.h>

#include "editor/window/EditorStage.h"

#include "BenchApplication.h"
#include "BenchScreenshot.h"

// The main thread's part of showing a new preview: the picture the stage paints from it.
// Every preview is a new image, so each round starts from one the stage has not seen.
namespace {

using namespace pelmora;

// Argument 0: a fast preview of a tilt by hand (800 wide) brought up to a 1500-wide stage;
// 1: a settled preview brought down to it; 2: a preview already at the stage's size.
void BM_StagePictureOfNewPreview(benchmark::State& state) {
    bench::ensureApplication();
    static const int widths[] = {800, 2600, 1500};
    const int width = widths[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        const platform::Image fresh = bench::texturedScreenshot(width, width * 7 / 10);
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditorStage::picture(fresh, QSize(1500, 1050)));
    }
}

}  // namespace

BENCHMARK(BM_StagePictureOfNewPreview)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
