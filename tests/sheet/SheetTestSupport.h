/*
 * Test fakes for the export sheet. FakeEditor stands behind an ExportSheetSetup, and SheetHarness
 * builds an ExportSheetModel on it with manual time and scripted file dialogs. The setup's
 * callbacks record output requests, copies and chosen folders in the FakeEditor. A test later
 * answers each stored request by index to deliver its preview. Both the size callback and answer
 * use sizeOf, so previews agree with the sizes the model is told.
 */
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>

#include "editor/model/ExportSheetPresenter.h"
#include "sheet/ExportSheetModel.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/image/Image.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora::testing {

// An editor as the export sheet sees it: sizes from a table, previews that wait until the
// test answers them, and a record of copies and chosen folders.
struct FakeEditor {
    struct Request {
        ExportPreset preset;
        ExportFormat format;
        std::function<void(std::optional<ExportPreview>)> answer;
    };

    // Each makeOutput call appends a request here, which waits until answer or answerLatest runs
    // its stored callback.
    std::vector<Request> requests;
    std::vector<ExportPreset> copies;
    std::vector<std::filesystem::path> chosenFolders;
    // When false, the size callback returns no size for any preset.
    bool knowsSizes = true;

    static platform::Size sizeOf(const ExportPreset& preset) {
        if (const auto fixed = preset.fixedSize()) return *fixed;
        // A ratio preset starts from 1600 × 1000 times its scale, then widens or heightens to
        // match the aspect. For example, an aspect of 2 at scale 1 turns the height of 1000 into a
        // width of 2000. With no aspect, or exactly 1.6, the base size stays.
        if (const auto* ratio = preset.asRatio()) {
            // A 1600 × 1000 composition grown to the ratio's shape.
            platform::Size size{1600 * ratio->scale, 1000 * ratio->scale};
            if (const auto a = aspect(ratio->ratio)) {
                if (*a > 1.6) size.width = std::round(size.height * *a);
                if (*a < 1.6) size.height = std::round(size.width / *a);
            }
            return size;
        }
        // Presets that are neither fixed nor ratio get 1280 × 800.
        return {1280, 800};
    }

    static ExportPreview preview(int width, int height, std::int64_t bytes, QColor color = QColor(40, 90, 200)) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return {*platform::Image::fromQImage(image), bytes};
    }

    ExportSheetSetup setup(ExportPreset preset = {}, ExportFormat format = ExportFormat::png,
                           bool transparent = false) {
        ExportSheetSetup s;
        s.fileName = "Pelmora 2026-01-01 at 12.00.00 AM.png";
        s.preset = preset;
        s.format = format;
        s.isTransparent = transparent;
        s.quickSaveFolder = "/home/ann/Pictures";
        s.shotAspect = 1.6;
        s.sizeFor = [this](const ExportPreset& p) -> std::optional<platform::Size> {
            if (!knowsSizes) return std::nullopt;
            return sizeOf(p);
        };
        s.makeOutput = [this](const ExportPreset& p, ExportFormat f,
                              std::function<void(std::optional<ExportPreview>)> answer) {
            requests.push_back({p, f, std::move(answer)});
        };
        s.onCopy = [this](const ExportPreset& p) { copies.push_back(p); };
        s.onChooseFolder = [this](const std::filesystem::path& folder) { chosenFolders.push_back(folder); };
        return s;
    }

    // Answers the request at `index` with a preview of its own size.
    void answer(std::size_t index, std::int64_t bytes = 1'234'567) {
        const platform::Size size = sizeOf(requests.at(index).preset);
        // The preview is a tenth of the computed size on each side.
        requests.at(index).answer(preview(int(size.width / 10), int(size.height / 10), bytes));
    }
    void answerLatest(std::int64_t bytes = 1'234'567) { answer(requests.size() - 1, bytes); }
};

// A sheet model on a fake editor, manual time and scripted dialogs.
struct SheetHarness {
    platform::ManualClock clock;
    // The scheduler is declared after clock because it is built from it.
    platform::ManualScheduler scheduler{clock};
    platform::ScriptedFileDialogs dialogs;
    FakeEditor editor;
    // The model is declared last so it is destroyed before the editor its callbacks capture and
    // before the scheduler and dialogs it points to. Calling make replaces any earlier model.
    std::unique_ptr<ExportSheetModel> model;

    ExportSheetModel& make(ExportPreset preset = {}, ExportFormat format = ExportFormat::png, bool transparent = false) {
        model = std::make_unique<ExportSheetModel>(editor.setup(preset, format, transparent),
                                                   ExportSheetModel::Services{&scheduler, &dialogs});
        return *model;
    }
};

}  // namespace pelmora::testing
