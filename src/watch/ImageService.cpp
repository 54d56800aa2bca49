#include "watch/ImageService.h"

#include <utility>

#include "editor/model/EditorModel.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

ImageService::ImageService(std::function<EditorModel&()> model, std::function<void()> showEditor,
                           platform::TaskRunner& runner, QObject* parent)
    : QObject(parent), model_(std::move(model)), showEditor_(std::move(showEditor)), runner_(runner) {}

void ImageService::beautifyImage(const platform::Pasteboard& pasteboard, Answer answer) {
    platform::runInBackground(
        runner_, platform::TaskPriority::userInitiated, this,
        [contents = pasteboard.contents()] { return ScreenshotImage::firstDecodable(contents); },
        [this, answer = std::move(answer)](platform::TaskResult<ScreenshotImage::Search> result) {
            // A search that failed outright (out of memory while decoding) found nothing.
            if (!result.succeeded() || !result.value().found) {
                const bool tooLarge = result.succeeded() && result.value().sawTooLarge;
                answer(tooLarge ? ScreenshotImage::tooLargeText : couldNotReadText);
                return;
            }
            openInEditor(*result.value().found);
            answer(std::nullopt);
        });
}

void ImageService::openInEditor(const ScreenshotImage::Pasted& pasted) {
    const bool taskStarted = waiting_.has_value();
    waiting_ = pasted;
    if (taskStarted) return;
    runner_.onMain(this, [this] { openWaiting(); });
}

void ImageService::openWaiting() {
    // The window comes forward first, so the unsaved-work question shows over it.
    if (showEditor_) showEditor_();
    EditorModel& model = model_();
    // Requests that arrive while the question is up only replace `waiting_`.
    const bool goOn = model.confirmDiscard(EditorModel::openReason);
    auto newest = std::exchange(waiting_, std::nullopt);
    if (!goOn || !newest) return;
    model.dismissPopovers();
    model.loadImage(*newest);
}

}  // namespace pelmora
