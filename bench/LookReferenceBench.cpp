/*
 * Checks render output instead of timing it, and reports through stderr lines and a `worst`
 * counter. `worstOverLooks` walks each built-in look plus the standard composition, flat and
 * tilted, and hands each case's name and settings to a check callback, keeping the largest
 * difference it returns. Before each case it purges the shared render cache. One benchmark's
 * callback compares a scale-2 export with a raw file kept under the reference directory, written
 * by `write` and read back by `read`. The other compares the banded shot layer with a one-band
 * render. Both callbacks measure with `maxDifference`, and both skip with an error when the
 * environment variable is unset.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <benchmark/benchmark.h>

#include "look/Look.h"
#include "platform/image/Image.h"
#include "render/RenderBeautified.h"
#include "render/RenderCache.h"
#include "render/ShotLayer.h"

#include "BenchScreenshot.h"

using namespace pelmora;
using platform::Image;
using pelmora::bench::screenshot;

// Not a timing: a check that a change to the render engine leaves every built-in look's
// export where it was. With PELMORA_REFERENCE_DIR set, the first run writes each look's
// export (scale 2, flat and tilted) there and later runs report the largest channel
// difference against it; the band check compares the shot layer in bands with one band.

namespace {

// Returns the largest absolute difference over all bytes, alpha included, reading 4 bytes per
// pixel. Pixels (200, 10, 10, 255) and (197, 12, 10, 255) give 3. Images of different sizes give
// 256, one above any possible byte difference, so a size change always outranks every pixel
// change.
int maxDifference(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        for (int i = 0; i < 4 * a.width(); ++i) most = std::max(most, std::abs(int(p[i]) - int(q[i])));
    }
    return most;
}

// The raw format is two 32-bit integers (width, then height) in the machine's byte order, followed
// by the rows packed at 4 bytes per pixel with no row padding; `read` expects exactly this layout.
void write(const Image& image, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    const std::int32_t size[2] = {image.width(), image.height()};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char*>(image.row(y)), std::streamsize(4) * image.width());
}

std::optional<Image> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::int32_t size[2] = {0, 0};
    // A missing or shorter file fails here, so the caller treats it as an unreadable reference.
    if (!in.read(reinterpret_cast<char*>(size), sizeof size)) return std::nullopt;
    auto buffer = platform::ImageBuffer::make(size[0], size[1]);
    if (!buffer) return std::nullopt;
    for (int y = 0; y < size[1]; ++y)
        in.read(reinterpret_cast<char*>(buffer->row(y)), std::streamsize(4) * size[0]);
    // A failed read leaves the stream failed for every later read, so one check after the loop
    // catches a short row anywhere.
    if (!in) return std::nullopt;
    return std::move(*buffer).freeze();
}

// The largest of `check` (name, settings) over every built-in look and the standard
// composition, flat and tilted, each checked with an empty render cache.
template <typename Check>
int worstOverLooks(Check check) {
    int worst = 0;
    for (const Look& look : Look::builtIn()) {
        for (const bool flat : {true, false}) {
            // No screenshot colours are passed, and a look without a frame of its own is rendered
            // frameless.
            const BeautifySettings settings = look.settings(std::nullopt, look.frame.value_or(FrameStyle::none), flat);
            // Purging before each case makes every render start from nothing, so no case reuses
            // pieces cached by the one before it and the result does not depend on case order.
            RenderCache::shared().purge();
            worst = std::max(worst, check(look.id + (flat ? "-flat" : "-tilted"), settings));
        }
    }
    // The standard composition, which unlike the looks has a focus area.
    for (const bool flat : {true, false}) {
        BeautifySettings settings = BeautifySettings::standard();
        if (flat) settings.tilt = TiltSettings::flat();
        RenderCache::shared().purge();
        worst = std::max(worst, check(flat ? "standard-flat" : "standard-tilted", settings));
    }
    return worst;
}

void BM_LookExportAgainstReference(benchmark::State& state) {
    const char* dir = std::getenv("PELMORA_REFERENCE_DIR");
    if (!dir) {
        state.SkipWithError("PELMORA_REFERENCE_DIR is not set");
        return;
    }
    const std::filesystem::path root(dir);
    std::filesystem::create_directories(root);
    const Image source = screenshot();
    int worst = 0;
    for (auto _ : state) {
        worst = worstOverLooks([&](const std::string& name, const BeautifySettings& settings) {
            const Image render = renderBeautified(source, settings, 2, std::nullopt, false);
            const std::filesystem::path file = root / (name + ".rgba");
            // A case with no reference yet is written and counts as 0, so the first run always
            // reports a worst of 0.
            if (!std::filesystem::exists(file)) {
                write(render, file);
                std::fprintf(stderr, "%-24s written\n", name.c_str());
                return 0;
            }
            const auto reference = read(file);
            // A reference that cannot be read counts as 256, the same as a size mismatch.
            const int difference = reference ? maxDifference(render, *reference) : 256;
            std::fprintf(stderr, "%-24s max difference %d\n", name.c_str(), difference);
            return difference;
        });
    }
    state.counters["worst"] = worst;
}

void BM_LookLayerBandsAgainstOneBand(benchmark::State& state) {
    if (!std::getenv("PELMORA_REFERENCE_DIR")) {
        state.SkipWithError("PELMORA_REFERENCE_DIR is not set");
        return;
    }
    const Image source = screenshot();
    int worst = 0;
    for (auto _ : state) {
        worst = worstOverLooks([&](const std::string& name, const BeautifySettings& settings) {
            const Image bands = renderShotLayer(source, settings, 2, std::nullopt, nullptr);
            // The render whose extra argument is infinity serves as the one-band reference that
            // the banded render is checked against.
            const Image whole = renderShotLayer(source, settings, 2, std::nullopt, nullptr,
                                                std::numeric_limits<double>::infinity());
            const int difference = maxDifference(bands, whole);
            std::fprintf(stderr, "%-24s bands against one band %d\n", name.c_str(), difference);
            return difference;
        });
    }
    state.counters["worst"] = worst;
}

}  // namespace

// Both are checks, so a single iteration prints each case once.
BENCHMARK(BM_LookExportAgainstReference)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LookLayerBandsAgainstOneBand)->Iterations(1)->Unit(benchmark::kSecond);
