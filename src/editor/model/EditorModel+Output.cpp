// Finished images leaving the editor: copies to the clipboard and exports to files, with
// the books of outputs in progress that the unsaved-work question and quitting read.
#include "editor/model/EditorModel.h"

#include <cmath>
#include <memory>
#include <mutex>

#include <QPointer>

#include "export/ExportFileName.h"
#include "export/OutputRender.h"
#include "look/Background.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"
#include "render/RenderError.h"
#include "render/RenderLayout.h"

namespace pelmora {

using platform::Image;
using platform::Size;

namespace {

// Every format other than PNG gets the "jpg" extension.
const char* extensionOf(ExportFormat format) { return format == ExportFormat::png ? "png" : "jpg"; }

// The pixel size the export render of the shot and look makes at the preset, without rendering.
std::optional<Size> outputPixelSizeOf(const Image& source, const BeautifySettings& settings, const ExportPreset& preset) {
    // A preset with a fixed size answers at once, without reading the shot or the look.
    if (const auto fixed = preset.fixedSize()) return fixed;
    // Building a layout can throw RenderError; that case reports no size rather than a guess.
    try {
        if (preset.asPlatform()) {
            // README: the canvas 1280 pixels wide, as tall as the composition makes it.
            return RenderLayout::fittedSize(source, settings, readmeOutputWidth);
        }
        // Any preset that is neither fixed nor platform is read here as a ratio preset.
        const auto* ratio = preset.asRatio();
        // A scale that is NaN, infinite, zero or negative falls back to 1. For example, 0 or -2
        // gives a scale of 1, and 2 stays 2.
        const double scale = std::isfinite(ratio->scale) && ratio->scale > 0 ? ratio->scale : 1;
        const RenderLayout layout(source, settings, scale, aspect(ratio->ratio));
        const Size canvas = layout.canvasSize;
        // A canvas over the limit on either side reports no size at all.
        if (canvas.width > RenderLayout::canvasLimit || canvas.height > RenderLayout::canvasLimit) {
            return std::nullopt;
        }
        // The canvas is rounded to whole pixels. For example, 1279.6 × 800.4 becomes 1280 × 800.
        return Size{std::round(canvas.width), std::round(canvas.height)};
    } catch (const RenderError&) {
        return std::nullopt;
    }
}

}  // namespace

// Without a source there is nothing to output, so copy and the size queries do nothing. The
// request carries the stage's source and settings as they are now.
std::optional<OutputRequest> EditorModel::outputRequest(const ExportPreset& preset, ExportFormat format) const {
    if (!source_) return std::nullopt;
    return OutputRequest{*source_, settings_, preset, format};
}

// ---- Pending outputs, on the model's books ----

void EditorModel::startOutput(const OutputRequest& request, const EditorPins& pins, OutputWork work) {
    // The books keep the pins under the id. Completions read them back through
    // outputPins().at(id), and the id ends when done is called.
    const QUuid id = books_.beginOutput(request, pins);
    // Failure or not, done ends the output in the books. A failure also shows its toast first.
    work(id, [this, id](std::optional<OutputFailure> failure) {
        if (failure) {
            failOutput(*failure, id);
        } else {
            finishOutput(id);
        }
    });
}

// Quitting waits on these same books through replyToTerminate, so each output must reach this
// call.
void EditorModel::finishOutput(const QUuid& id) { books_.endOutput(id); }

void EditorModel::failOutput(const OutputFailure& failure, const QUuid& id) {
    showToast(EditorToast::failure(outputFailureMessage(failure)));
    finishOutput(id);
}

std::string EditorModel::outputFailureMessage(const OutputFailure& failure) { return failure.text(); }

// The reply is handed to the books, which run it when the outputs in progress have ended.
void EditorModel::replyToTerminate(std::function<void()> replyTerminateNow) {
    books_.whenOutputsEnd(std::move(replyTerminateNow));
}

// The output counts as saved only if the stage still shows the same source object. A shot that
// landed meanwhile returns false, and callers then skip habits and the toast.
bool EditorModel::landOutput(const OutputRequest& request, const EditorPins& pins) {
    if (!source_ || !source_->isSameObject(request.source)) return false;
    setSavedPins(pins);
    setSavedSettings(request.settings);
    return true;
}

// ---- Copy ----

void EditorModel::copy(const ExportPreset& preset, bool countsForHabits) {
    // Copies are always PNG.
    const auto request = outputRequest(preset, ExportFormat::png);
    if (!request) return;
    startCopy(*request, pins(), countsForHabits);
}

void EditorModel::startCopy(const OutputRequest& request, const EditorPins& pins, bool countsForHabits) {
    // The number is taken before encoding starts. When encoding ends, only the copy that is still
    // newest writes the clipboard or reports a failure.
    const std::int64_t number = books_.nextCopy();
    startOutput(request, pins, [this, request, number, countsForHabits](const QUuid& id, OutputDone done) {
        request.encode(*services_.runner, this,
                       [this, request, number, countsForHabits, id, done](OutputResult<EncodedOutput> result) {
                           if (auto* failure = std::get_if<OutputFailure>(&result)) {
                               // An overtaken copy is dropped silently, failed or not.
                               done(books_.isNewestCopy(number) ? std::optional(*failure) : std::nullopt);
                               return;
                           }
                           // An overtaken copy that succeeded writes nothing, but it still calls
                           // done so its output ends.
                           if (books_.isNewestCopy(number)) {
                               finishCopy(std::get<EncodedOutput>(result), request, books_.outputPins().at(id),
                                          countsForHabits, *services_.pasteboard);
                           }
                           done(std::nullopt);
                       });
    });
}

// Encodes on the calling thread at the default preset, so the clipboard is filled before this
// returns.
void EditorModel::copyNow(platform::Pasteboard& pasteboard) {
    const auto request = outputRequest(ExportPreset(), ExportFormat::png);
    if (!request) return;
    books_.nextCopy();   // overtakes any copy still encoding
    EncodedOutput output;
    try {
        output = request->encoded();
    } catch (...) {
        // Any exception becomes a failure toast, and nothing is written to the pasteboard.
        showToast(EditorToast::failure(outputFailureMessage(OutputFailure::current())));
        return;
    }
    finishCopy(output, *request, pins(), true, pasteboard);
}

void EditorModel::finishCopy(const EncodedOutput& output, const OutputRequest& request, const EditorPins& pins,
                             bool countsForHabits, platform::Pasteboard& pasteboard) {
    // The clipboard is written and the action sent before landOutput. A copy of a shot the stage
    // has since replaced still reaches the clipboard, but it marks nothing saved and shows no
    // toast.
    pasteboard.writePNG(output.data);
    sendCoreAction("copied");
    if (!landOutput(request, pins)) return;
    if (countsForHabits) recordHabits();
    showToast(EditorToast::plain("Copied — " + std::to_string(output.width) + " × " +
                                 std::to_string(output.height)));
}

// ---- Export ----

void EditorModel::exportImage() {
    ExportSheetPresenter* sheet = services_.exportSheet;
    // Without a sheet presenter or a window to host it, export does nothing.
    if (!sheet || !sheet->hasHostWindow()) return;
    dismissPopovers();

    // Callbacks that outlive the model find this pointer null and do nothing.
    QPointer<EditorModel> model(this);
    // What the sheet shows is what it acts on, whatever lands on the stage before the user chooses.
    const SheetShot shot{source_, settings_, pins()};
    ExportSheetSetup setup;
    // The name is built from the source name, the wall-clock time and the extension of the current
    // format.
    setup.fileName = exportFileName(sourceName_, services_.clock->wallNow()) + "." + extensionOf(format_);
    setup.preset = preset_;
    setup.format = format_;
    setup.isTransparent = settings_.background.kind() == Background::Kind::transparent;
    setup.quickSaveFolder = quickSaveFolder();
    setup.saveFolder = platform::dialogStartFolder(lastExportFolder_);
    // The aspect is width over height, with the height at least 1. For example, 2560 × 1600 gives
    // 1.6; with no size it falls back to 16/10.
    const auto shotSize = outputPixelSize(ExportPreset());
    setup.shotAspect = shotSize ? shotSize->width / std::max(1.0, shotSize->height) : 16.0 / 10.0;
    // Sizes come from the shot captured at opening, not from the live stage.
    setup.sizeFor = [shot](const ExportPreset& preset) -> std::optional<Size> {
        if (!shot.source) return std::nullopt;
        return outputPixelSizeOf(*shot.source, shot.settings, preset);
    };
    // The sheet's shot and look stay as they were when it opened, so a render depends on the
    // size alone: a change of format only encodes the last render again.
    struct LastRender {
        std::mutex mutex;
        std::optional<ExportPreset> preset;
        Image image;
    };
    // The model is only checked here, on the calling thread. The render cache is shared by every
    // call of this closure.
    setup.makeOutput = [model, source = shot.source, settings = shot.settings, runner = services_.runner,
                        last = std::make_shared<LastRender>()](const ExportPreset& preset, ExportFormat format,
                                                               std::function<void(std::optional<ExportPreview>)> done) {
        if (!source || !model) {
            done(std::nullopt);
            return;
        }
        platform::runInBackground(
            *runner, platform::TaskPriority::userInitiated, model.data(),
            [source = *source, settings, preset, format, last]() -> std::optional<ExportPreview> {
                try {
                    Image image;
                    {
                        // The lock is held only to read or store the cache, never while rendering.
                        // Two different presets rendered at once both render, and the one stored
                        // last is kept.
                        const std::lock_guard lock(last->mutex);
                        if (last->preset == preset) image = last->image;
                    }
                    // A null image means the cache held a different preset, or none.
                    if (image.isNull()) {
                        image = renderForOutput(source, settings, preset);
                        const std::lock_guard lock(last->mutex);
                        last->preset = preset;
                        last->image = image;
                    }
                    // The bytes are encoded from the unflattened render. Only the preview image is
                    // flattened for JPEG.
                    const auto bytes = encodeOutput(image, format);
                    if (format == ExportFormat::jpeg) {
                        try {
                            image = flattenedForJPEG(image);
                        } catch (...) {
                            // The render itself still shows the size.
                        }
                    }
                    // The reported size is the byte count of the encoded file.
                    return ExportPreview{image, std::int64_t(bytes.size())};
                } catch (...) {
                    return std::nullopt;
                }
            },
            std::move(done));
    };
    // A copy from the sheet uses the sheet's shot and pins, always as PNG, and counts for habits.
    setup.onCopy = [model, shot](const ExportPreset& preset) {
        if (!model || !shot.source) return;
        model->startCopy(OutputRequest{*shot.source, shot.settings, preset, ExportFormat::png}, shot.pins, true);
    };
    setup.onChooseFolder = [model](const std::filesystem::path& folder) {
        if (model) model->rememberQuickSaveFolder(folder);
    };
    // The sheet, its save dialog and their questions hold the stage until the sheet's
    // completion has run and gone.
    auto held = std::make_shared<StageHold::Guard>(holdStage());
    // If the model is gone, the guard is not moved and release frees the stage here. Otherwise
    // release runs on what saveFromSheet left of it.
    sheet->present(std::move(setup), [model, shot, held](ExportSheetEnd end) {
        if (model) model->saveFromSheet(end, shot, std::move(*held));
        held->release();
    });
}

void EditorModel::saveFromSheet(const ExportSheetEnd& end, const SheetShot& shot, StageHold::Guard held) {
    // Every end of the sheet keeps its choices, so quick save follows the last one made.
    setPreset(end.preset.value_or(ExportPreset()));
    setFormat(end.format);
    if (!end.file) return;
    // Only an absolute folder is remembered for the next save dialog.
    if (end.file->parent_path().is_absolute()) lastExportFolder_ = end.file->parent_path();
    // What came in under the sheet would land before the file is written and take the stage
    // the export's answer speaks of: it waits until that answer has been seen.
    std::shared_ptr<StageHold::Guard> untilAnswered;
    // The hold is kept only while landings wait or arrivals are still being prepared. Otherwise
    // nothing that could take the stage is on the way.
    if (landingsWaiting() > 0 || books_.work().preparing > 0) {
        untilAnswered = std::make_shared<StageHold::Guard>(std::move(held));
    }
    startExport(*end.file, shot, std::move(untilAnswered));
}

void EditorModel::startExport(const std::filesystem::path& file, const SheetShot& shot,
                              std::shared_ptr<StageHold::Guard> untilAnswered) {
    // A sheet opened without a shot writes nothing.
    if (!shot.source) return;
    // It uses preset_ and format_, which saveFromSheet has just set from the sheet's end.
    const OutputRequest request{*shot.source, shot.settings, preset_, format_};
    startOutput(request, shot.pins, [this, request, file, untilAnswered](const QUuid& id, OutputDone done) {
        request.write(*services_.runner, this, file,
                      [this, request, file, id, done, untilAnswered](std::optional<OutputFailure> failure) {
            // The hold passes to the answer's toast alone, whatever copies of this call remain.
            auto keepUntilSeen = [&]() -> std::shared_ptr<void> {
                if (!untilAnswered) return nullptr;
                return std::make_shared<StageHold::Guard>(std::move(*untilAnswered));
            };
            if (failure) {
                EditorToast toast = EditorToast::failure(outputFailureMessage(*failure));
                toast.keptWhileSaid = keepUntilSeen();
                showToast(std::move(toast));
                done(std::nullopt);
                return;
            }
            sendCoreAction("exported");
            // If the stage has moved on to another source, no habits are recorded and no reveal
            // toast is shown.
            if (landOutput(request, books_.outputPins().at(id))) {
                recordHabits();
                showRevealToast("Exported " + file.filename().string(), file, keepUntilSeen());
            }
            // This releases the hold when no toast took it, for example when the stage changed.
            if (untilAnswered) untilAnswered->release();
            done(std::nullopt);
        });
    });
}

void EditorModel::showRevealToast(const std::string& text, const std::filesystem::path& file,
                                  std::shared_ptr<void> keptWhileSaid) {
    QPointer<EditorModel> model(this);
    EditorToast toast;
    toast.text = text;
    toast.actionTitle = "Show in Folder";
    // The action checks the model is still alive when the button is pressed, which can be long
    // after the export.
    toast.action = [model, file] {
        if (model) model->revealInFinder(file);
    };
    toast.keptWhileSaid = std::move(keptWhileSaid);
    showToast(std::move(toast));
}

void EditorModel::revealInFinder(const std::filesystem::path& file) {
    // Without a workspace service, revealing does nothing.
    if (services_.workspace) services_.workspace->revealFile(file);
}

void EditorModel::rememberQuickSaveFolder(const std::filesystem::path& folder) {
    // The folder is stored as a string under the "quickSaveFolder" key.
    services_.standardDefaults->set("quickSaveFolder", folder.string());
}

// ---- Sizes and the feedback shot ----

std::optional<Size> EditorModel::outputPixelSize(const ExportPreset& preset) const {
    if (!source_) return std::nullopt;
    return outputPixelSizeOf(*source_, settings_, preset);
}

// Renders at the default preset and encodes PNG bytes. Any exception during render or encoding
// yields no shot.
std::optional<std::vector<std::uint8_t>> EditorModel::renderFeedbackShot(const Image& source,
                                                                        const BeautifySettings& settings) {
    try {
        return platform::ImageIO::encodePNG(renderForOutput(source, settings, ExportPreset()));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace pelmora
