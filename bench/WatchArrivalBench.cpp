// From a screenshot's last write closing in the watched folder to the shot on the stage and
// its first preview shown: the real watcher on a temporary folder, the real coordinator,
// editor model, task runner and renderer, on a 2880 x 1800 PNG. The watcher's own settling
// pauses are part of that time and reported on their own as well.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "BenchApplication.h"
#include "BenchScreenshot.h"

#include "editor/model/EditorModel.h"
#include "watch/WatchCoordinator.h"
#include "look/MyLooks.h"
#include "platform/codecs/ImageIO.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

using namespace pelmora;
using namespace std::chrono_literals;

namespace {

// Writes the whole file in one open and close, as a screenshot tool does.
bool writeAndClose(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Creates the file or truncates an existing one, with mode 0644; fails at once if it cannot be
    // opened.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return false;
    std::size_t written = 0;
    // write may store fewer bytes than asked, so the loop continues from the last offset; a zero
    // or negative count stops it, and the short total then fails the check at the end.
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) break;
        written += std::size_t(count);
    }
    // Succeeds only if every byte was written and close also succeeded, since an error can first
    // show up on close.
    return ::close(descriptor) == 0 && written == bytes.size();
}

}  // namespace

// Each iteration writes a new PNG under a new name into the watched folder, then pumps the Qt
// event loop until the model shows a preview of a staged source. The time is passed to the
// benchmark by hand through SetIterationTime.
static void BM_NewScreenshotToFirstPreview(benchmark::State& state) {
    bench::ensureApplication();
    QTemporaryDir folder;
    const std::filesystem::path watched = folder.path().toStdString();
    const auto png = platform::ImageIO::encodePNG(bench::screenshot());

    // Two separate in-memory stores: standard is shared by the model and the coordinator, and app
    // also backs MyLooks.
    auto standard = platform::Defaults::makeInMemory();
    auto app = platform::Defaults::makeInMemory();
    MyLooks looks(*app);
    EditorModel::Services modelServices = EditorModel::Services::application();
    modelServices.standardDefaults = standard.get();
    modelServices.appDefaults = app.get();
    modelServices.myLooks = &looks;
    modelServices.analytics = nullptr;
    // The thumbnail render returns no image, so that step adds no render time to the measurement.
    modelServices.thumbnailRender = [](const platform::Image&, const BeautifySettings&) { return std::nullopt; };
    EditorModel model(modelServices);

    // Total time spent in the watcher's pause callback during one shot, reset at the start of each
    // iteration; it is atomic because the callback writes it and the loop reads it.
    std::atomic<std::int64_t> pausedNs = 0;
    WatchCoordinator::Services services = WatchCoordinator::Services::application();
    services.standardDefaults = standard.get();
    services.model = [&]() -> EditorModel& { return model; };
    services.showEditor = [] {};
    services.screenshotFolder = [&] { return watched; };
    services.captureDestination = [] { return std::optional<std::string>(); };
    // Sleeps for the interval the watcher asks for, and adds the time actually slept, which can
    // exceed the interval.
    services.watcherTiming.pause = [&](std::chrono::milliseconds interval) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(interval);
        pausedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        return true;
    };
    WatchCoordinator coordinator(services);
    coordinator.configure();
    // Let the watcher attach before the first screenshot.
    QElapsedTimer attach;
    attach.start();
    while (attach.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    bool previewShown = false;
    bool onStage = false;
    QObject::connect(&model, &EditorModel::sourceChanged, [&] { onStage = true; });
    // A preview counts only after the source changed in the same iteration and only when
    // model.preview() tests true, so a preview left over from the last shot cannot end the wait.
    QObject::connect(&model, &EditorModel::previewChanged, [&] { previewShown = onStage && model.preview(); });

    int shot = 0;
    double stageMs = 0;
    double settlingMs = 0;
    for (auto _ : state) {
        onStage = false;
        previewShown = false;
        pausedNs = 0;
        ++shot;
        char name[64];
        // Minutes and seconds come from the shot number: shot 1 gives 10-00-01 and shot 61 gives
        // 10-01-01. The names would repeat only after 3600 shots, far beyond the 10 iterations
        // run.
        std::snprintf(name, sizeof name, "Screenshot from 2026-12-14 10-%02d-%02d.png", shot / 60 % 60, shot % 60);
        if (!writeAndClose(watched / name, png)) {
            state.SkipWithError("could not write the screenshot");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        double stagedAt = 0;
        // Waits at most 10 seconds, and keeps the first moment, in milliseconds, at which the
        // source was seen on the stage.
        while (!previewShown && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (onStage && stagedAt == 0) stagedAt = double(clock.nsecsElapsed()) / 1e6;
        }
        if (!previewShown) {
            state.SkipWithError("the screenshot never reached the stage");
            break;
        }
        // UseManualTime makes this the iteration's time, measured from the close of the write to
        // the preview.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        stageMs += stagedAt;
        settlingMs += double(pausedNs.load()) / 1e6;
    }
    // At least 1, so the averages never divide by zero when the first iteration ended with an
    // error.
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["onStageMs"] = stageMs / runs;
    state.counters["settlingPausesMs"] = settlingMs / runs;
}
BENCHMARK(BM_NewScreenshotToFirstPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
