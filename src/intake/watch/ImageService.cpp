/*
 * Reads an image from the pasteboard and, when there is one, posts the editor work to the main
 * thread through the task runner, so the caller gets its answer before any unsaved-work question
 * appears.
 */
#include "intake/watch/ImageService.h"

#include "editor/model/EditorModel.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

ImageService::ImageService(std::function<EditorModel&()> model, std::function<void()> showEditor,
                           platform::TaskRunner& runner, QObject* parent)
    : QObject(parent), model_(std::move(model)), showEditor_(std::move(showEditor)), runner_(runner) {}

std::optional<std::string> ImageService::beautifyImage(const platform::Pasteboard& pasteboard) {
    auto pasted = ScreenshotImage::read(pasteboard);
    if (!pasted) {
        // With no image, the text tells a too-large image apart from one that could not be read at
        // all.
        return ScreenshotImage::isTooLarge(pasteboard) ? ScreenshotImage::tooLargeText : couldNotReadText;
    }
    openInEditor(*pasted);
    return std::nullopt;
}

void ImageService::openInEditor(const ScreenshotImage::Pasted& pasted) {
    // The lambda captures `pasted` by value, so the queued task keeps its own image after this
    // call returns.
    runner_.onMain(this, [this, pasted] {
        // The window comes forward first, so the unsaved-work question shows over it.
        if (showEditor_) showEditor_();
        EditorModel& model = model_();
        if (!model.confirmDiscard(EditorModel::openReason)) return;
        model.dismissPopovers();
        model.loadImage(pasted);
    });
}

}  // namespace pelmora
