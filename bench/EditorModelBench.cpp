// The editor model's main-thread cost per edit, and how a slider burst at 60 Hz fares with
// the real renderer on a full-size screenshot.
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "InlineTaskRunner.h"

#include "editor/model/EditorModel.h"
#include "look/MyLooks.h"
#include "platform/codecs/ImageIO.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

using namespace pelmora;
using namespace std::chrono_literals;

namespace {

// A 2880 x 1800 window screenshot: the test fixture enlarged, or drawn when it is missing.
platform::Image fullSizeShot() {
    QImage small("tests/fixtures/app-window.png");
    QImage big(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    if (!small.isNull()) {
        big = small.scaled(2880, 1800).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        big.fill(Qt::white);
        QPainter p(&big);
        p.fillRect(0, 0, 2880, 168, QColor(236, 236, 236));
        p.fillRect(0, 168, 720, 1632, QColor(226, 230, 238));
        for (int y = 540; y < 1560; y += 120) p.fillRect(840, y, 1500, 48, QColor(120, 124, 132));
    }
    return *platform::Image::fromQImage(big);
}

struct Fixture {
    std::unique_ptr<platform::Defaults> standard = platform::Defaults::makeInMemory();
    std::unique_ptr<platform::Defaults> app = platform::Defaults::makeInMemory();
    std::unique_ptr<MyLooks> looks = std::make_unique<MyLooks>(*app);

    EditorModel::Services services() {
        EditorModel::Services s = EditorModel::Services::application();
        s.standardDefaults = standard.get();
        s.appDefaults = app.get();
        s.myLooks = looks.get();
        // Thumbnails would compete with the previews; the editor's looks panel is closed here.
        s.thumbnailRender = [](const platform::Image&, const BeautifySettings&) { return std::nullopt; };
        return s;
    }
};

}  // namespace

// One slider change on the main thread: the settings write with its history and unsaved-work
// bookkeeping, the render request, its scale and its launch; the render itself is left out.
static void BM_EditCycle(benchmark::State& state) {
    Fixture fixture;
    bench::InlineTaskRunner runner;
    platform::ManualClock clock;
    platform::ManualScheduler scheduler(clock);
    auto services = fixture.services();
    services.runner = &runner;
    services.thumbnailRunner = &runner;
    services.scheduler = &scheduler;
    services.clock = &clock;
    services.render = [](const platform::Image&, const BeautifySettings&, double) {
        return std::optional<platform::Image>();
    };
    EditorModel model(services);
    const auto shot = fullSizeShot();
    model.loadShot(shot, shot, false);
    auto settings = model.settings();
    int step = 0;
    for (auto _ : state) {
        settings.padding = 0.05 + 0.001 * (step++ % 100);
        model.setSettings(settings);
        model.scheduleRender(true, false);
        clock.advance(16ms);
        scheduler.advance(0ms);
    }
    state.counters["undoSteps"] = double(model.undoStack().size());
}
BENCHMARK(BM_EditCycle)->Unit(benchmark::kMicrosecond);

// Sixty padding changes 1/60 s apart with the real renderer and task runner on a 2880 x 1800
// shot in the standard composition, then waiting for the settled render. Reports the most
// fast renders ever in flight and how many previews reached the stage during the burst.
static void BM_SliderBurstRealShot(benchmark::State& state) {
    bench::ensureApplication();
    Fixture fixture;
    EditorModel model(fixture.services());
    const auto shot = fullSizeShot();

    auto waitIdle = [&] {
        while (model.isRendering() || model.isSettlePending()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };

    int maxInFlight = 0;
    int previews = 0;
    QObject::connect(&model, &EditorModel::fastLaneChanged, [&] {
        maxInFlight = std::max(maxInFlight, model.fastLane().inFlight);
    });
    QObject::connect(&model, &EditorModel::previewChanged, [&] { ++previews; });

    double totalPreviews = 0;
    double bursts = 0;
    int worstInFlight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.loadShot(shot, shot, false);
        model.setSettings(BeautifySettings::standard());
        model.scheduleRender(false, false);
        waitIdle();
        maxInFlight = 0;
        previews = 0;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        auto settings = model.settings();
        for (int i = 0; i < 60; ++i) {
            settings.padding = 0.02 + 0.002 * i;
            model.setSettings(settings);
            model.scheduleRender(true, false);
            const qint64 next = (i + 1) * 1000000000LL / 60;
            while (clock.nsecsElapsed() < next) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
        }
        const int duringBurst = previews;
        waitIdle();
        worstInFlight = std::max(worstInFlight, maxInFlight);
        totalPreviews += duringBurst;
        bursts += 1;
    }
    state.counters["maxFastInFlight"] = worstInFlight;
    state.counters["previewsPer60Changes"] = totalPreviews / std::max(1.0, bursts);
}
BENCHMARK(BM_SliderBurstRealShot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
