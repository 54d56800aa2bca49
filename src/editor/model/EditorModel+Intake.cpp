// Images arriving from outside: each request takes an arrival number from the model's books
// on the main thread before any work starts, so the newest request wins whatever order the
// decodes end in.
#include "editor/model/EditorModel.h"

#include <QPointer>

#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

using platform::Image;
using platform::TaskPriority;

void EditorModel::open() {
    if (!confirmDiscard(openReason)) return;
    dismissPopovers();
    const auto file = services_.fileDialogs->openImage(
        {"Choose a screenshot to beautify", "Open",
         platform::rememberedDialogFolder(*services_.standardDefaults, openFolderKey)});
    if (!file) return;
    platform::rememberDialogFolder(*services_.standardDefaults, openFolderKey, *file);
    loadImage(ScreenshotImage::Pasted::file(*file));
    // Sent once the intake has started, even when the file proves unreadable.
    sendCoreAction("opened_file");
}

bool EditorModel::paste(const platform::Pasteboard& pasteboard) {
    const auto pasted = ScreenshotImage::read(pasteboard);
    if (!pasted) {
        // Asks nothing: an empty clipboard never disturbs unsaved work.
        showToast(ScreenshotImage::isTooLarge(pasteboard)
                      ? EditorToast::failure(ScreenshotImage::tooLargeText)
                      : EditorToast::plain("No image on the clipboard — copy one first"));
        return false;
    }
    if (!confirmDiscard(pasteReason)) return false;
    dismissPopovers();
    loadImage(*pasted);
    return true;
}

void EditorModel::loadImage(const ScreenshotImage::Pasted& pasted) {
    const std::optional<Image> capturedSource = source_;
    const BeautifySettings capturedSettings = settings_;
    const std::int64_t number = nextArrival();
    prepareShot(number, false, [pasted] { return decodeImage(pasted); },
                [this, pasted, capturedSource, capturedSettings](ArrivalOutcome outcome) {
                    finishArrival(std::move(outcome), pasted, capturedSource, capturedSettings);
                });
}

std::int64_t EditorModel::nextArrival() {
    const std::int64_t number = books_.nextArrival();
    newestArrivalCameHeld_ = isStageHeld();
    landings_.dropOvertakenPictures();
    return number;
}

void EditorModel::prepareShot(std::int64_t number, bool newNumber, ImageLoader loader,
                              std::function<void(ArrivalOutcome)> done) {
    if (newNumber) number = nextArrival();
    // Coming under the sheet or a question, it will wait for the stage, whose work would have
    // been offered back had it landed now.
    const bool cameOverWorkAtRisk = isStageHeld() && isWorkAtRisk();
    books_.prepare(*services_.runner, number, std::move(loader), storedBalanceEdges(),
                   [this, number, cameOverWorkAtRisk, done = std::move(done)](ArrivalOutcome outcome) {
                       outcome.cameOverWorkAtRisk = cameOverWorkAtRisk;
                       landArrival(number, std::move(outcome), done);
                   });
}

std::optional<EditorModel::LoadedImage> EditorModel::decodeImage(const ScreenshotImage::Pasted& pasted) {
    if (pasted.decoded) return LoadedImage{*pasted.decoded, pasted.displayName()};
    if (const auto* data = pasted.asData()) {
        auto image = ScreenshotImage::decodeData(*data->bytes);
        if (!image) return std::nullopt;
        return LoadedImage{std::move(*image), std::nullopt};
    }
    auto image = ScreenshotImage::load(pasted.asFile()->path);
    if (!image) return std::nullopt;
    return LoadedImage{std::move(*image), pasted.displayName()};
}

void EditorModel::finishArrival(ArrivalOutcome outcome, const ScreenshotImage::Pasted& pasted,
                                const std::optional<Image>& capturedSource,
                                const BeautifySettings& capturedSettings) {
    switch (outcome.kind) {
    case ArrivalOutcome::Kind::cancelled:
        return;
    case ArrivalOutcome::Kind::superseded: {
        const std::string subject = pasted.asFile() ? *pasted.displayName() : "the pasted image";
        showPlainToast("Skipped " + subject + " — a newer image came in");
        return;
    }
    case ArrivalOutcome::Kind::unreadable:
        // The text reads the file's header, so it is found off the main thread.
        platform::runInBackground(
            *services_.runner, TaskPriority::utility, this, [pasted] { return pasted.failureText(); },
            [this](std::string text) { showToast(EditorToast::failure(std::move(text))); });
        return;
    case ArrivalOutcome::Kind::ready:
        break;
    }
    const bool sameSource = capturedSource.has_value() == source_.has_value() &&
                            (!source_ || source_->isSameObject(*capturedSource));
    if (sameSource && settings_ == capturedSettings) {
        endOfferOfClearedStage();
        loadShot(outcome.shot->original, outcome.shot->balanced, true);
        setSourceName(outcome.name);
    } else {
        loadNewerShot(*outcome.shot, outcome.name, openedReplacedText, outcome.cameOverWorkAtRisk);
    }
}

void EditorModel::cancelArrivals() {
    // A screenshot that came while the question about closing was up is not for the editor
    // that closes: it goes on as if it came just after, and every arrival before it is
    // overtaken by it already.
    if (newestArrivalCameHeld_) return;
    books_.cancelArrivals();
    landings_.dropOvertakenPictures();
}

bool EditorModel::storedBalanceEdges() const {
    return services_.standardDefaults->boolValue("balanceEdges").value_or(true);
}

}  // namespace pelmora
