// The frame panel's pictures of a full-size shot, and the main-thread cost of one pointer move
// while the focus area is dragged on the stage.
#include <functional>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "InlineTaskRunner.h"
#include "BenchScreenshot.h"

#include "editor/model/EditorModel.h"
#include "editor/panels/FocusEditing.h"
#include "editor/panels/FocusOutline.h"
#include "editor/panels/FrameThumbnails.h"
#include "look/MyLooks.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

using namespace pelmora;
using namespace std::chrono_literals;

namespace {

struct DragFixture {
    std::unique_ptr<platform::Defaults> standard = platform::Defaults::makeInMemory();
    std::unique_ptr<platform::Defaults> app = platform::Defaults::makeInMemory();
    std::unique_ptr<MyLooks> looks = std::make_unique<MyLooks>(*app);
    bench::InlineTaskRunner runner;
    platform::ManualClock clock;
    platform::ManualScheduler scheduler{clock};
    std::unique_ptr<EditorModel> model;
    QWidget layer;
    FocusEditing* editing = nullptr;
    FocusOutline* outline = nullptr;

    DragFixture() {
        EditorModel::Services s = EditorModel::Services::application();
        s.standardDefaults = standard.get();
        s.appDefaults = app.get();
        s.myLooks = looks.get();
        s.runner = &runner;
        s.thumbnailRunner = &runner;
        s.scheduler = &scheduler;
        s.clock = &clock;
        s.render = [](const platform::Image&, const BeautifySettings&, double) {
            return std::optional<platform::Image>();
        };
        s.thumbnailRender = [](const platform::Image&, const BeautifySettings&) { return std::nullopt; };
        model = std::make_unique<EditorModel>(s);
        const auto shot = bench::screenshot();
        model->loadShot(shot, shot, false);
        model->selectTool(EditorTool::focus);
        model->setFocusLevel(FocusSettings::Level::medium);
        layer.resize(1440, 900);
        editing = new FocusEditing(*model, &layer);
        outline = new FocusOutline(*model, &layer);
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&layer, &event);
    }
};

}  // namespace

// All five frame pictures of a 2880 x 1800 shot, as the one background job of a refresh.
static void BM_FrameThumbnailsFullSizeShot(benchmark::State& state) {
    bench::ensureApplication();
    const auto shot = bench::screenshot();
    for (auto _ : state) benchmark::DoNotOptimize(FrameThumbnails::render(shot));
}
BENCHMARK(BM_FrameThumbnailsFullSizeShot)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pointer move of a drag that moves the area: the event, the mapping through the layout,
// the live settings write with its held history step and the launch of the fast preview.
// With range 1 the outline's repaint at scale 2 is included: the region it marks dirty (where
// the outline was and is now), painted into a stage-sized picture.
static void BM_FocusDragMove(benchmark::State& state) {
    bench::ensureApplication();
    DragFixture f;
    const bool repaint = state.range(0) != 0;
    QImage canvas(f.layer.size() * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    const QPointF centre(720, 450);
    f.send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    canvas.fill(Qt::transparent);
    int step = 0;
    for (auto _ : state) {
        const double offset = 10 + (step++ % 200);
        const QRect before = f.outline->paintedRect();
        f.send(QEvent::MouseMove, centre + QPointF(offset, offset / 2), Qt::LeftButton);
        if (repaint) {
            QPainter painter(&canvas);
            painter.setClipRegion(QRegion(before).united(f.outline->paintedRect()));
            f.outline->draw(painter);
        }
        f.clock.advance(8ms);
        f.scheduler.advance(0ms);
    }
    state.counters["movedX"] = f.model->settings().focus.x - 0.5;
    f.send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    state.counters["undoSteps"] = double(f.model->undoStack().size());
    state.SetLabel(repaint ? "with outline repaint" : "model path");
}
BENCHMARK(BM_FocusDragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
