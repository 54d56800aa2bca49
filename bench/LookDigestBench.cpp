// Digests of the finished renders of every built-in look in several variants, printed once,
// so that a change meant to leave renders alone can be checked byte for byte: run it before
// and after and compare the lines. The outline digests cover what the render cache compares.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchApplication.h"
#include "BenchScreenshot.h"
#include "look/Look.h"
#include "platform/graphics/Path.h"
#include "render/RenderBeautified.h"
#include "render/RenderLayout.h"
#include "render/ScreenshotSample.h"

using namespace pelmora;

namespace {

// FNV-1a, 64 bits.
struct Digest {
    std::uint64_t value = 14695981039346656037ull;

    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void add(double v) { add(&v, sizeof v); }
    void add(platform::Point p) {
        add(p.x);
        add(p.y);
    }
};

std::uint64_t imageDigest(const platform::Image& image) {
    Digest d;
    const int w = image.width(), h = image.height();
    d.add(&w, sizeof w);
    d.add(&h, sizeof h);
    const std::size_t rowBytes = std::size_t(w) * (image.depth() == platform::PixelDepth::eight ? 4 : 8);
    for (int y = 0; y < h; ++y) d.add(image.row(y), rowBytes);
    return d.value;
}

// Every element with all its point slots, and the current point: equal digests for equal paths.
std::uint64_t pathDigest(const platform::Path& path) {
    Digest d;
    for (const auto& e : path.elements()) {
        const int kind = int(e.kind);
        d.add(&kind, sizeof kind);
        for (const platform::Point& p : e.points) d.add(p);
    }
    d.add(path.currentPoint());
    return d.value;
}

struct Variant {
    std::string name;
    FrameStyle frame = FrameStyle::none;
    bool tilted = false;
    bool focus = false;
    FocusSettings::Shape shape = FocusSettings::Shape::rectangle;
    double scale = 1;
};

std::vector<Variant> variants() {
    std::vector<Variant> out;
    for (const bool tilted : {false, true}) {
        const std::string turn = tilted ? "tilted" : "flat";
        for (const FrameStyle frame : allFrameStyles) {
            out.push_back({turn + "-" + std::string(rawValue(frame)), frame, tilted});
        }
        out.push_back({turn + "-focus", FrameStyle::window, tilted, true});
        out.push_back({turn + "-scale2", FrameStyle::browser, tilted, false, {}, 2});
    }
    out.push_back({"tilted-focus-circle", FrameStyle::none, true, true, FocusSettings::Shape::circle});
    return out;
}

BeautifySettings settingsFor(const Look& look, const Variant& v, const ScreenshotColors& colors) {
    BeautifySettings s = look.settings(colors, v.frame, !v.tilted);
    // Looks that are flat by nature still go through the projection in the tilted variants.
    if (v.tilted && s.tilt.isFlat()) s.tilt = TiltSettings{-12, 8, 1, 2.2};
    s.focus = v.focus ? FocusSettings{0.7, 0.45, 0.55, 0.5, 0.4, v.shape} : FocusSettings::off();
    return s;
}

}  // namespace

// Renders every look in every variant once and prints one line per render:
// look, variant, digest of the image bytes, of the shot layer outline and of the focus outline.
static void BM_LookDigests(benchmark::State& state) {
    bench::ensureApplication();   // the browser bar lays out text
    const platform::Image source = bench::texturedScreenshot(720, 450);
    const ScreenshotColors colors = screenshotColors(source);
    int renders = 0;
    for (auto _ : state) {
        for (const Look& look : Look::builtIn()) {
            for (const Variant& v : variants()) {
                const BeautifySettings s = settingsFor(look, v, colors);
                const RenderLayout layout(source, s, v.scale, std::nullopt);
                const platform::Image image = renderBeautified(source, s, v.scale, std::nullopt, false);
                const platform::Path focus = layout.focusOutline(s.focus, {1200, 800});
                std::printf("%-12s %-22s image %016llx outline %016llx focus %016llx\n", look.id.c_str(),
                            v.name.c_str(), (unsigned long long)imageDigest(image),
                            (unsigned long long)pathDigest(shotLayerOutline(layout)),
                            (unsigned long long)pathDigest(focus));
                ++renders;
            }
        }
    }
    state.counters["renders"] = renders;
}
BENCHMARK(BM_LookDigests)->Iterations(1)->Unit(benchmark::kSecond);
