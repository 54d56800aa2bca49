/*
 * Holds the export sheet's state and drives its previews. Each change to the size choice or format
 * ends in refresh, which bumps a generation counter, clears the byte count and asks makeOutput for
 * a new image. showOutput accepts a reply only while its generation is still the newest. Copy and
 * folder choice pass through to the setup's callbacks, and a scheduled call clears the Copied
 * mark.
 */
#include "sheet/ExportSheetModel.h"

#include <QPointer>

#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Formatters.h"
#include "platform/tasks/Observation.h"

namespace pelmora {

ExportSheetModel::ExportSheetModel(const ExportSheetSetup& setup, Services services, QObject* parent)
    : QObject(parent),
      choice_(new ExportSizeChoice(setup.preset, this)),
      format_(setup.format),
      isTransparent_(setup.isTransparent),
      shotAspect_(setup.shotAspect),
      quickSaveFolder_(setup.quickSaveFolder),
      sizeFor_(setup.sizeFor),
      makeOutput_(setup.makeOutput),
      onCopy_(setup.onCopy),
      onChooseFolder_(setup.onChooseFolder),
      services_(services) {
    // The choice calls back through a guarded pointer, so a call that arrives once the model is
    // gone refreshes nothing.
    QPointer<ExportSheetModel> model(this);
    choice_->setOnChange([model] {
        if (model) model->refresh();
    });
}

// Drops a pending Copied reset so the scheduler holds no call into this model after it is
// destroyed.
ExportSheetModel::~ExportSheetModel() { copiedReset_.cancel(); }

void ExportSheetModel::setFormat(ExportFormat value) {
    platform::assignProperty(this, format_, value, &ExportSheetModel::formatChanged);
    if (onFormatChange_) onFormatChange_();
    refresh();
}

void ExportSheetModel::setQuickSaveFolder(std::filesystem::path folder) {
    platform::assignProperty(this, quickSaveFolder_, std::move(folder), &ExportSheetModel::quickSaveFolderChanged);
}

void ExportSheetModel::refresh() {
    // Two quick changes take generations 5 and 6; if the reply for 5 arrives after the request for
    // 6, the check in showOutput drops it.
    const std::int64_t generation = ++generation_;
    // Clears the file size at once, so the old byte count is never shown beside a picture that is
    // being replaced.
    setBytes(std::nullopt);
    const std::optional<ExportPreset> preset = choice_->preset();
    // An invalid custom size stops rendering and clears the target size, but keeps preview_ and
    // previewID_ as they were.
    if (!preset) {
        setRendering(false);
        setTargetSize(std::nullopt);
        return;
    }
    setTargetSize(sizeFor_ ? sizeFor_(*preset) : std::nullopt);
    setRendering(true);
    // With no renderer the request finishes at once with no output, which turns rendering off
    // again.
    if (!makeOutput_) {
        showOutput(std::nullopt, generation, format_);
        return;
    }
    // Earlier requests go on; their results are dropped on arrival by their generation.
    QPointer<ExportSheetModel> model(this);
    // Captured so the checkerboard follows the format the image was made in, not whatever format
    // is current when it arrives.
    const ExportFormat format = format_;
    makeOutput_(*preset, format, [model, generation, format](std::optional<ExportPreview> output) {
        if (model) model->showOutput(std::move(output), generation, format);
    });
}

void ExportSheetModel::showOutput(std::optional<ExportPreview> output, std::int64_t generation, ExportFormat format) {
    if (generation != generation_) return;
    setRendering(false);
    // A missing or null image ends rendering but keeps the previous picture and leaves the byte
    // count empty.
    if (!output || output->image.isNull()) return;
    preview_ = ExportSheetPreview{std::move(output->image), format == ExportFormat::png && isTransparent_};
    ++previewID_;
    emit previewChanged();
    setBytes(output->bytes);
}

void ExportSheetModel::copy() {
    const std::optional<ExportPreset> preset = choice_->preset();
    // Does nothing while the custom texts are not a valid size.
    if (!preset) return;
    if (onCopy_) onCopy_(*preset);
    setCopied(true);
    // Restarts the timer: copies at 0 s and 1 s clear the mark at 2.6 s.
    copiedReset_.cancel();
    // Without a scheduler the Copied mark stays set.
    if (!services_.scheduler) return;
    QPointer<ExportSheetModel> model(this);
    copiedReset_ = services_.scheduler->after(copiedDuration, [model] {
        if (model) model->setCopied(false);
    });
}

void ExportSheetModel::chooseQuickSaveFolder() {
    if (!services_.dialogs) return;
    platform::ChooseFolderRequest request;
    request.message = platform::shortcutDisplayText("⌘S saves straight into this folder, without asking.");
    request.prompt = "Choose";
    request.folder = quickSaveFolder_;
    const auto chosen = services_.dialogs->chooseFolder(request);
    // A cancelled dialog or an empty path leaves the folder as it is.
    if (!chosen || chosen->empty()) return;
    // Stores the folder before telling the callback, so the callback already sees it in
    // quickSaveFolder().
    setQuickSaveFolder(*chosen);
    if (onChooseFolder_) onChooseFolder_(*chosen);
}

void ExportSheetModel::setBytes(std::optional<std::int64_t> value) {
    platform::assignProperty(this, bytes_, value, &ExportSheetModel::bytesChanged);
}

void ExportSheetModel::setRendering(bool value) {
    platform::assignProperty(this, isRendering_, value, &ExportSheetModel::isRenderingChanged);
}

void ExportSheetModel::setTargetSize(std::optional<platform::Size> value) {
    platform::assignProperty(this, targetSize_, value, &ExportSheetModel::targetSizeChanged);
}

void ExportSheetModel::setCopied(bool value) {
    platform::assignProperty(this, copied_, value, &ExportSheetModel::copiedChanged);
}

}  // namespace pelmora
