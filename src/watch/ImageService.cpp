#include "watch/ImageService.h"

#include <string>
#include <utility>

#include <QPointer>

#include "editor/model/EditorModel.h"
#include "editor/model/EditorToast.h"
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

void ImageService::openFiles(std::vector<std::filesystem::path> files, OpeningAnswer answer) {
    struct Found {
        ScreenshotImage::Search search;
        std::optional<std::string> failureText;   // of the first image file, when none decoded
    };
    platform::runInBackground(
        runner_, platform::TaskPriority::userInitiated, this,
        [files = std::move(files)] {
            Found result{ScreenshotImage::firstDecodable({files, {}}), std::nullopt};
            if (!result.search.found && result.search.firstImageFile) {
                result.failureText = ScreenshotImage::Pasted::file(*result.search.firstImageFile).failureText();
            }
            return result;
        },
        [this, answer = std::move(answer)](platform::TaskResult<Found> result) {
            if (result.succeeded() && result.value().search.found) {
                openInEditor(*result.value().search.found);
                answer({});
                return;
            }
            const bool tooLarge = result.succeeded() && result.value().search.sawTooLarge;
            const std::string error = tooLarge ? ScreenshotImage::tooLargeText : couldNotReadText;
            // A search that failed outright found nothing of an image type to report.
            if (!result.succeeded() || !result.value().failureText) {
                answer({error, false});
                return;
            }
            runner_.onMain(this, [this, text = *result.value().failureText] { showFailure(text); });
            answer({error, true});
        });
}

void ImageService::openInEditor(const ScreenshotImage::Pasted& pasted) {
    const bool taskStarted = waiting_.has_value();
    waiting_ = pasted;
    if (taskStarted) return;
    runner_.onMain(this, [this] {
        // Nothing replaces the stage under the export sheet or a question: the image, and the
        // question about it, wait until they have closed.
        model_().whenStageFree([service = QPointer<ImageService>(this)] {
            if (service) service->openWaiting();
        });
    });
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

void ImageService::showFailure(std::string text) {
    // Nothing is asked and the stage stays: only the toast says why the file did not open.
    if (showEditor_) showEditor_();
    model_().showToast(EditorToast::failure(std::move(text)));
}

}  // namespace pelmora
