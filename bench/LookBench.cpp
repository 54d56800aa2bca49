#include <benchmark/benchmark.h>

#include "look/BeautifySettings.h"
#include "look/SettingsJSON.h"

using namespace pelmora;

namespace {

BeautifySettings meshComposition() {
    BeautifySettings s;
    std::vector<MeshBlob> blobs;
    for (int i = 0; i < 6; ++i) blobs.push_back({{0.9, 0.3 + 0.1 * i, 0.2, 0.8}, 0.2 * i, 0.1 * i, 0.6});
    s.background = Background::mesh({0.2, 0.3, 0.6, 1}, std::move(blobs));
    return s;
}

}  // namespace

// What every preview render and cache lookup pays: one clamp and one comparison.
static void BM_SettingsClampAndCompare(benchmark::State& state) {
    const BeautifySettings a = meshComposition();
    const BeautifySettings b = meshComposition();   // equal, but with its own blob list
    for (auto _ : state) {
        BeautifySettings clamped = a.clamped();
        benchmark::DoNotOptimize(clamped == b);
    }
}
BENCHMARK(BM_SettingsClampAndCompare);

// Turning a six-blob mesh to a screenshot's hue, as look resolution and thumbnails do.
static void BM_MeshHueRotation(benchmark::State& state) {
    const Background mesh = meshComposition().background;
    double to = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.hueRotated(20, to));
        to += 7;
    }
}
BENCHMARK(BM_MeshHueRotation);

static void BM_SettingsJSONRoundTrip(benchmark::State& state) {
    const BeautifySettings s = meshComposition();
    for (auto _ : state) benchmark::DoNotOptimize(decodeBeautifySettings(encodedJSONText(s)));
}
BENCHMARK(BM_SettingsJSONRoundTrip);
