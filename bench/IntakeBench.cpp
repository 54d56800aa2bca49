// An arriving screenshot's preparation (decode and edge balancing) and the main thread's
// share of a copy, whose render and encoding run in the background.
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include "BenchScreenshot.h"
#include "editor/model/EditorModel.h"
#include "intake/PreparedShot.h"
#include "intake/ScreenshotImage.h"
#include "look/MyLooks.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"

using namespace pelmora;

namespace {

// A 5120 x 2880 screenshot as its PNG file would hold it: the 2880 x 1800 bench screenshot
// tiled, with a flat margin around it for the balancing to find.
const std::vector<std::uint8_t>& largePNG() {
    static const std::vector<std::uint8_t> bytes = [] {
        const platform::Image tile = bench::screenshot();
        auto buffer = platform::ImageBuffer::make(5120, 2880);
        for (int y = 0; y < 2880; ++y) {
            std::uint8_t* row = buffer->row(y);
            for (int x = 0; x < 5120; ++x) {
                const bool margin = x < 120 || y < 80 || x >= 5000 || y >= 2800;
                const std::uint8_t* from = tile.row(y % 1800) + 4 * (x % 2880);
                for (int c = 0; c < 4; ++c) row[4 * x + c] = margin ? (c == 3 ? 255 : 246) : from[c];
            }
        }
        return platform::ImageIO::encodePNG(std::move(*buffer).freeze());
    }();
    return bytes;
}

// Takes every job and runs none: what is measured is the caller's own time.
class IdleRunner final : public platform::TaskRunner {
public:
    void detached(platform::TaskPriority, std::function<void()>) override {}
    void onMain(QObject*, std::function<void()>) override {}
};

}  // namespace

// Decoding a 5120 x 2880 PNG within the limits and balancing its edges.
static void BM_PrepareLargePNG(benchmark::State& state) {
    const auto& png = largePNG();
    for (auto _ : state) {
        const auto image = ScreenshotImage::decodeData(png);
        benchmark::DoNotOptimize(PreparedShot::prepare(*image, true));
    }
}
BENCHMARK(BM_PrepareLargePNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `copy` costs the main thread for a 2880 x 1800 shot at the standard look: capturing
// the request and handing the work to the pool.
static void BM_CopyReturnsControl(benchmark::State& state) {
    bench::ensureApplication();
    auto standard = platform::Defaults::makeInMemory();
    auto app = platform::Defaults::makeInMemory();
    MyLooks looks(*app);
    IdleRunner runner;
    platform::MemoryPasteboard pasteboard;
    EditorModel::Services s = EditorModel::Services::application();
    s.runner = &runner;
    s.thumbnailRunner = &runner;
    s.standardDefaults = standard.get();
    s.appDefaults = app.get();
    s.myLooks = &looks;
    s.pasteboard = &pasteboard;
    EditorModel model(s);
    const auto shot = bench::screenshot();
    model.loadShot(shot, shot, false);
    for (auto _ : state) model.copy(ExportPreset(), true);
}
BENCHMARK(BM_CopyReturnsControl)->Unit(benchmark::kMicrosecond);
