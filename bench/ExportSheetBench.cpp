// The export sheet's job: a change of size or format until the new preview and the exact
// byte count of its file are on show, with the editor's own preview job on the shared pools.
#include <functional>
#include <memory>
#include <optional>

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "BenchScreenshot.h"

#include "editor/model/EditorModel.h"
#include "sheet/ExportSheetModel.h"
#include "look/MyLooks.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/CpuCount.h"
#include "platform/tasks/Scheduler.h"

using namespace pelmora;

namespace {

// Keeps the sheet's setup instead of showing a sheet.
class CapturingSheet final : public ExportSheetPresenter {
public:
    std::optional<ExportSheetSetup> setup;
    bool hasHostWindow() override { return true; }
    void present(ExportSheetSetup s, std::function<void(ExportSheetEnd)>) override { setup = std::move(s); }
};

struct SheetFixture {
    std::unique_ptr<platform::Defaults> standard = platform::Defaults::makeInMemory();
    std::unique_ptr<platform::Defaults> app = platform::Defaults::makeInMemory();
    std::unique_ptr<MyLooks> looks = std::make_unique<MyLooks>(*app);
    CapturingSheet sheet;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<ExportSheetModel> model;

    SheetFixture() {
        bench::ensureApplication();
        EditorModel::Services s = EditorModel::Services::application();
        s.standardDefaults = standard.get();
        s.appDefaults = app.get();
        s.myLooks = looks.get();
        s.thumbnailRender = [](const platform::Image&, const BeautifySettings&) { return std::nullopt; };
        s.exportSheet = &sheet;
        editor = std::make_unique<EditorModel>(s);
        const platform::Image shot = bench::screenshot();
        editor->loadShot(shot, shot, false);
        editor->exportImage();
        model = std::make_unique<ExportSheetModel>(*sheet.setup,
                                                   ExportSheetModel::Services{&platform::Scheduler::shared(), nullptr});
    }

    // Runs `change` and waits on the main loop until the byte count of its preview is shown.
    void changeAndWait(const std::function<void()>& change) {
        QEventLoop loop;
        const auto connection = QObject::connect(model.get(), &ExportSheetModel::bytesChanged, &loop, [&] {
            if (model->bytes()) loop.quit();
        });
        change();
        if (!model->bytes()) loop.exec();
        QObject::disconnect(connection);
    }
};

void report(benchmark::State& state, const ExportSheetModel& model) {
    state.counters["cpus"] = platform::usableCpuCount();
    if (const auto size = model.targetSize()) {
        state.counters["width"] = size->width;
        state.counters["height"] = size->height;
    }
    state.counters["MB"] = double(model.bytes().value_or(0)) / 1e6;
}

// The scale pill from 1× to 2× at the screenshot's own shape, PNG.
void BM_ExportSheetSizeChange(benchmark::State& state) {
    SheetFixture fixture;
    ExportSheetModel& model = *fixture.model;
    model.choice().setKind(ExportSizeKind::ratio(ExportRatio::automatic));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.changeAndWait([&] { model.choice().setDoubled(false); });
        state.ResumeTiming();
        fixture.changeAndWait([&] { model.choice().setDoubled(true); });
    }
    report(state, model);
}

// JPEG back to PNG at 2× (the format pill).
void BM_ExportSheetFormatChange(benchmark::State& state) {
    SheetFixture fixture;
    ExportSheetModel& model = *fixture.model;
    model.choice().setDoubled(true);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.changeAndWait([&] { model.setFormat(ExportFormat::jpeg); });
        state.ResumeTiming();
        fixture.changeAndWait([&] { model.setFormat(ExportFormat::png); });
    }
    report(state, model);
}

}  // namespace

BENCHMARK(BM_ExportSheetSizeChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportSheetFormatChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);
