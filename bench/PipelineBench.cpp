#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "render/RenderBeautified.h"
#include "render/RenderCache.h"
#include "render/RenderRequest.h"

#include "BenchScreenshot.h"

using namespace pelmora;
using platform::Image;
using pelmora::bench::largeScreenshot;
using pelmora::bench::screenshot;

namespace {

void purgeCache() { RenderCache::shared().purge(); }

// The scale the editor's lanes choose for a stage: the fast lane keeps the shot's size at
// the stage width, the settled lane fits the whole canvas into at least 2600 pixels.
double laneScale(double width, bool keepsShotSize) {
    RenderRequest request;
    request.source = screenshot();
    request.settings = BeautifySettings::standard();
    request.bounds = {width, std::numeric_limits<double>::infinity()};
    request.keepsShotSize = keepsShotSize;
    return request.scale();
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

// Starts a new peak of the resident set, so the peak read afterwards belongs to what ran since.
void resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// CPU time of every thread of the process, milliseconds.
double processCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

enum Cache { cold, warm };

void renderPreview(benchmark::State& state, double width, bool keepsShotSize) {
    const Image source = screenshot();
    const BeautifySettings& settings = BeautifySettings::standard();
    const double scale = laneScale(width, keepsShotSize);
    const bool isWarm = state.range(0) == warm;
    purgeCache();
    if (isWarm) renderBeautified(source, settings, scale, std::nullopt, true);
    Image result;
    for (auto _ : state) {
        if (!isWarm) {
            state.PauseTiming();
            purgeCache();
            result = Image();
            state.ResumeTiming();
        }
        result = renderBeautified(source, settings, scale, std::nullopt, true);
        benchmark::DoNotOptimize(result);
    }
    state.counters["scale"] = scale;
    state.counters["width"] = result.width();
    state.counters["height"] = result.height();
}

void BM_PipelineFastLanePreview(benchmark::State& state) { renderPreview(state, 1440, true); }
void BM_PipelineSettledPreview(benchmark::State& state) { renderPreview(state, 2600, false); }

// Export renders without the layer cache; only the framed shot may be left from an earlier render.
void renderExport(benchmark::State& state, const Image& source) {
    const BeautifySettings& settings = BeautifySettings::standard();
    const bool isWarm = state.range(0) == warm;
    purgeCache();
    if (isWarm) renderBeautified(source, settings, 2, std::nullopt, false);
    double peakMB = 0;
    double processPeakMB = 0;
    double cpuMs = 0;
    Image result;
    for (auto _ : state) {
        state.PauseTiming();
        if (!isWarm) purgeCache();
        result = Image();
        const long before = statusKilobytes("VmRSS");
        resetPeakMemory();
        const double cpuBefore = processCpuMilliseconds();
        state.ResumeTiming();
        result = renderBeautified(source, settings, 2, std::nullopt, false);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        cpuMs += processCpuMilliseconds() - cpuBefore;
        const long peak = statusKilobytes("VmHWM");
        peakMB = std::max(peakMB, (peak - before) / 1024.0);
        processPeakMB = std::max(processPeakMB, peak / 1024.0);
        state.ResumeTiming();
    }
    // Growth of the resident set during the render, and the process's whole peak.
    state.counters["peakMB"] = peakMB;
    state.counters["processPeakMB"] = processPeakMB;
    // CPU time of all threads per render: how much of the wall time the pool keeps busy.
    state.counters["cpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["width"] = result.width();
    state.counters["height"] = result.height();
}

// A tilt by hand on the fast lane: every render turns the shot a little further and fits the
// whole canvas into 800 pixels, so the scale follows the turned canvas, as under the hand.
// Argument: milliseconds of rest before each render (0: back to back; 40: the pool's threads
// asleep and its caches cold, as between the moves of a slow hand).
void BM_PipelineTiltDrag(benchmark::State& state) {
    RenderRequest request;
    request.source = screenshot();
    request.settings = BeautifySettings::standard();
    request.bounds = {800, std::numeric_limits<double>::infinity()};
    purgeCache();
    renderBeautified(request.source, request.settings, request.scale(), std::nullopt, true);
    double cpuMs = 0;
    int step = 0;
    for (auto _ : state) {
        request.settings.tilt.pan = -18 + (step++ % 40) * 0.5;
        if (state.range(0) > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
            state.ResumeTiming();
        }
        const double cpuBefore = processCpuMilliseconds();
        benchmark::DoNotOptimize(
            renderBeautified(request.source, request.settings, request.scale(), std::nullopt, true));
        cpuMs += processCpuMilliseconds() - cpuBefore;
    }
    state.counters["cpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void BM_PipelineExport(benchmark::State& state) { renderExport(state, screenshot()); }
void BM_PipelineExportLarge(benchmark::State& state) { renderExport(state, largeScreenshot()); }

}  // namespace

BENCHMARK(BM_PipelineFastLanePreview)->Arg(cold)->Arg(warm)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PipelineSettledPreview)->Arg(cold)->Arg(warm)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PipelineTiltDrag)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PipelineExport)->Arg(cold)->Arg(warm)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PipelineExportLarge)->Arg(cold)->Arg(warm)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
