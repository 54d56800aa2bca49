#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/image/Image.h"
#include "platform/tasks/RenderPool.h"

using namespace pelmora::platform;

// Allocating and filling a large bitmap: the first touch of fresh pages dominates, which
// is why render code reuses its big buffers.
static void BM_ImageAllocateAndFill(benchmark::State& state) {
    const int side = int(state.range(0));
    for (auto _ : state) {
        auto buffer = ImageBuffer::make(side, side, PixelDepth::eight, ImageBuffer::Initial::uninitialised);
        RenderPool::shared().parallelFor(side, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) std::memset(buffer->row(y), 0x80, 4 * std::size_t(side));
        });
        benchmark::DoNotOptimize(std::move(*buffer).freeze());
    }
    state.SetBytesProcessed(state.iterations() * 4 * std::int64_t(side) * side);
}
BENCHMARK(BM_ImageAllocateAndFill)->Arg(2880)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same fill into a buffer that already exists: the cost without page faults.
static void BM_ImageRefill(benchmark::State& state) {
    const int side = int(state.range(0));
    auto buffer = ImageBuffer::make(side, side);
    for (auto _ : state) {
        RenderPool::shared().parallelFor(side, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) std::memset(buffer->row(y), 0x80, 4 * std::size_t(side));
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * std::int64_t(side) * side);
}
BENCHMARK(BM_ImageRefill)->Arg(2880)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
