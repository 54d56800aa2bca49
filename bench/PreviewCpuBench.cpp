#include <limits>

#include <benchmark/benchmark.h>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "render/RenderBeautified.h"
#include "render/RenderCache.h"
#include "render/RenderRequest.h"

#include "BenchScreenshot.h"

// The preview lanes measured by the processor time of every thread of the process, not the
// time on the clock: what a render costs when the cores are shared with other work, and
// what splitting it over the pool spends on waking and waiting.
namespace {

using namespace pelmora;

void previewCpu(benchmark::State& state, double stageWidth, bool keepsShotSize) {
    RenderRequest request;
    request.source = bench::screenshot();
    request.settings = BeautifySettings::standard();
    request.bounds = {stageWidth, std::numeric_limits<double>::infinity()};
    request.keepsShotSize = keepsShotSize;
    const double scale = request.scale();
    const bool cold = state.range(0) == 0;
    RenderCache::shared().purge();
    if (!cold) renderBeautified(request.source, request.settings, scale, std::nullopt, true);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            RenderCache::shared().purge();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(renderBeautified(request.source, request.settings, scale, std::nullopt, true));
    }
}

// Argument 0: the first render of a shot (empty cache); 1: the same render again.
void BM_PreviewCpuFastLane(benchmark::State& state) { previewCpu(state, 1440, true); }
void BM_PreviewCpuSettled(benchmark::State& state) { previewCpu(state, 2600, false); }

}  // namespace

BENCHMARK(BM_PreviewCpuFastLane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewCpuSettled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
