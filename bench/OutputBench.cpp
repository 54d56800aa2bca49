/*
 * Times the export path for the standard look at twice the size: rendering alone, encoding alone,
 * then both together through `OutputRequest::encoded`, plus a 5K source and a fixed platform
 * preset. Results are kept outside the timed loop and cleared with timing paused, so releasing the
 * previous result is not counted. Each benchmark reports output size or dimensions through
 * counters taken from the last iteration.
 */
#include <optional>
#include <utility>

#include <benchmark/benchmark.h>

#include "export/OutputRender.h"
#include "export/OutputRequest.h"
#include "look/BeautifySettings.h"
#include "platform/image/Image.h"

#include "BenchScreenshot.h"

using namespace pelmora;
using pelmora::bench::largeScreenshot;
using pelmora::bench::screenshot;
using platform::Image;

namespace {

// Automatic ratio at scale 2, shared by most of the benchmarks below.
const ExportPreset autoAtTwo = ExportPreset::ratio(ExportRatio::automatic, 2);

// The default source is `screenshot()`, evaluated at each call that omits it.
OutputRequest request(ExportPreset preset, ExportFormat format, const Image& source = screenshot()) {
    return {source, BeautifySettings::standard(), preset, format};
}

// The standard look's export at twice the size, rendered only.
void BM_OutputRender(benchmark::State& state) {
    const Image source = screenshot();
    Image result;
    for (auto _ : state) {
        // Dropping the previous image while timing is paused keeps the release of its pixels out
        // of the next measurement.
        state.PauseTiming();
        result = Image();
        state.ResumeTiming();
        result = renderForOutput(source, BeautifySettings::standard(), autoAtTwo);
        benchmark::DoNotOptimize(result);
    }
    state.counters["width"] = result.width();
    state.counters["height"] = result.height();
}

// The same finished image encoded only.
void encodeOnly(benchmark::State& state, ExportFormat format) {
    // The render runs once before the loop, so only encoding is timed.
    const Image rendered = renderForOutput(screenshot(), BeautifySettings::standard(), autoAtTwo);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto data = encodeOutput(rendered, format);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_OutputEncodePNG(benchmark::State& state) { encodeOnly(state, ExportFormat::png); }
void BM_OutputEncodeJPEG(benchmark::State& state) { encodeOnly(state, ExportFormat::jpeg); }

// A whole output job's work, render and encode, as OutputRequest::encode runs it.
void renderAndEncode(benchmark::State& state, ExportPreset preset, ExportFormat format,
                     const Image& source = screenshot()) {
    // The request is built once; each iteration renders and encodes it again through `encoded()`.
    const OutputRequest job = request(preset, format, source);
    EncodedOutput output;
    for (auto _ : state) {
        state.PauseTiming();
        output = EncodedOutput();
        state.ResumeTiming();
        output = job.encoded();
        benchmark::DoNotOptimize(output.data.data());
    }
    state.counters["width"] = double(output.width);
    state.counters["height"] = double(output.height);
    state.counters["MB"] = double(output.data.size()) / 1e6;
}

void BM_OutputPNG(benchmark::State& state) { renderAndEncode(state, autoAtTwo, ExportFormat::png); }
void BM_OutputJPEG(benchmark::State& state) { renderAndEncode(state, autoAtTwo, ExportFormat::jpeg); }
// A 5K capture (5120 x 2880) exported at twice the size.
void BM_OutputPNGLarge(benchmark::State& state) {
    renderAndEncode(state, autoAtTwo, ExportFormat::png, largeScreenshot());
}
void BM_OutputFixedSize(benchmark::State& state) {
    // A fixed platform preset instead of the automatic ratio.
    renderAndEncode(state, ExportPreset::platform(ExportPlatform::twitter), ExportFormat::png);
}

}  // namespace

// Each repetition runs exactly two iterations, and only the aggregates over the repetitions are
// reported, not each run.
BENCHMARK(BM_OutputRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputEncodePNG)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputEncodeJPEG)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputPNG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputPNGLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputJPEG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutputFixedSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
