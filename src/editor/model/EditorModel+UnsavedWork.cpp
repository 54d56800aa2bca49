// Keeping unsaved edits: an action that would throw them away asks first; a stage replaced
// or cleared without asking is kept for an "Undo" while its toast lasts.
#include "editor/model/EditorModel.h"

#include <QPointer>
#include <QScopedValueRollback>

#include "editor/model/EditorToast.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/Pasteboard.h"

namespace pelmora {

bool EditorModel::confirmDiscard(const std::string& reason) {
    if (!isWorkAtRisk()) return true;
    if (!source_) return true;
    dismissPopovers();

    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.message = "Save your changes first?";
    alert.informativeText = "Your edits to this screenshot haven't been copied or exported yet. " + reason +
                            "\n\nYour original screenshot stays as it is.";
    alert.buttons = {{"Export…", true, false, false},
                     {"Copy", false, false, false},
                     {"Discard Changes", false, false, true},
                     {"Cancel", false, true, false}};
    platform::AlertAnswer answer;
    {
        const QScopedValueRollback<bool> asking(askingToDiscard_, true);
        // The stage the question is about stays while it is up.
        const StageHold::Guard held = holdStage();
        // Over the editor when it is on screen, yet the whole application waits for the answer.
        QWidget* over = services_.questionWindow ? services_.questionWindow() : nullptr;
        answer = services_.alerts->run(alert, over, platform::Alerts::Blocking::application);
    }
    if (!answer.button || *answer.button >= alert.buttons.size()) return false;

    switch (DiscardChoice(*answer.button)) {
    case DiscardChoice::exportImage:
        // The asking action is dropped, even when the export later succeeds.
        exportImage();
        return false;
    case DiscardChoice::copy:
        copyNow(*services_.pasteboard);
        return !hasUnsavedWork_;
    case DiscardChoice::discard:
        return true;
    case DiscardChoice::cancel:
        return false;
    }
    return false;
}

bool EditorModel::isWorkAtRisk() const {
    if (!hasUnsavedWork_) return false;
    // An output of exactly this state still running will move the baseline when it ends.
    for (const auto& [id, request] : books_.work().outputs) {
        if (source_ && request.source.isSameObject(*source_) && request.settings == settings_) return false;
    }
    return true;
}

std::optional<EditorModel::StageSnapshot> EditorModel::makeStageSnapshot() const {
    if (!original_ || !source_) return std::nullopt;
    return StageSnapshot{PreparedShot{*original_, *source_}, sourceName_, settings_, pins(),
                         savedSettings_, savedPins_, tiltBeforeFlat_, smallShotTilted_};
}

void EditorModel::showUndoToast(const std::string& text, StageSnapshot snapshot) {
    QPointer<EditorModel> model(this);
    showToast(EditorToast::undoOffer(text, [model, snapshot = std::move(snapshot)] {
        if (model) model->restoreEarlierShot(snapshot);
    }));
}

void EditorModel::endOfferOfClearedStage() {
    // Only the offer of a clear can be up over an empty stage: clearing takes every other
    // toast away. Its Undo would now put the cleared shot over the newcomer and lose that.
    if (!source_ && toast_ && toast_->offersWayBack) dismissToast();
}

void EditorModel::loadNewerShot(const PreparedShot& shot, const std::optional<std::string>& name,
                                const std::string& text, bool cameOverWorkAtRisk) {
    endOfferOfClearedStage();
    std::optional<StageSnapshot> kept;
    if (cameOverWorkAtRisk || isWorkAtRisk()) kept = makeStageSnapshot();
    loadShot(shot.original, shot.balanced, false);
    setSourceName(name);
    if (kept) showUndoToast(text, std::move(*kept));
}

void EditorModel::clearShot() {
    auto snapshot = makeStageSnapshot();
    if (!snapshot) {
        clear();
        return;
    }
    const bool atRisk = isWorkAtRisk();
    clear();
    if (atRisk) showUndoToast("Screenshot cleared", std::move(*snapshot));
}

void EditorModel::restoreEarlierShot(const StageSnapshot& snapshot) {
    std::optional<StageSnapshot> kept;
    if (isWorkAtRisk()) kept = makeStageSnapshot();
    applyStageSnapshot(snapshot);
    if (kept) showUndoToast("Earlier screenshot back", std::move(*kept));
}

void EditorModel::applyStageSnapshot(const StageSnapshot& snapshot) {
    loadShot(snapshot.shot.original, snapshot.shot.balanced, false);
    setSourceName(snapshot.name);
    setSettings(snapshot.settings);
    setRawTilt(snapshot.settings.tilt);
    setPins(snapshot.pins);
    setSavedSettings(snapshot.savedSettings);
    setSavedPins(snapshot.savedPins);
    setTiltBeforeFlat(snapshot.tiltBeforeFlat);
    setSmallShotTilted(snapshot.smallShotTilted);
    clearHistory();
    scheduleRender(false, false);
}

}  // namespace pelmora
