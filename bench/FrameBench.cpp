#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "platform/image/Image.h"
#include "render/EdgeRim.h"
#include "render/FrameRenderer.h"
#include "render/InsetBorder.h"
#include "render/RenderLayout.h"

using namespace pelmora;
using platform::Image;
using platform::ImageBuffer;

namespace {

// The font engine that lays out the browser's placeholder text needs a GUI application, as
// the app has; made once and kept until the process ends.
void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "pelmora_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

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

// The same size with a smooth vertical ramp: a quiet edge that the matched border continues.
const Image& quietScreenshot() {
    static const Image image = [] {
        auto buffer = ImageBuffer::make(2880, 1800);
        for (int y = 0; y < buffer->height(); ++y)
            for (int x = 0; x < buffer->width(); ++x) {
                std::uint8_t* p = buffer->row(y) + 4 * x;
                p[0] = std::uint8_t(60 + y / 16), p[1] = 90, p[2] = 160, p[3] = 255;
            }
        return std::move(*buffer).freeze();
    }();
    return image;
}

}  // namespace

// The chrome of each style around a full-size screenshot at export scale 1.
static void BM_FramedAtExportScale(benchmark::State& state) {
    ensureGuiApplication();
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

// Border (plain, or matched to a quiet edge and continued) and rim at scale 1.
static void BM_InsetAndEdge(benchmark::State& state) {
    BeautifySettings settings;
    settings.inset = {0.05, {1, 1, 1, 1}, state.range(0) != 0};
    settings.edge.strength = 1;
    const Image& shot = state.range(0) ? quietScreenshot() : screenshot();
    const RenderLayout layout(shot, settings, 1);
    for (auto _ : state) benchmark::DoNotOptimize(drawEdge(drawInset(shot, layout), layout));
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
