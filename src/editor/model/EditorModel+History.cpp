// Undo and redo. Changes that come no more than half a second apart make one step, a held
// gesture makes one step however long it lasts, and a discrete action closes its own step.
#include "editor/model/EditorModel.h"
#include "platform/tasks/Observation.h"

namespace pelmora {

void EditorModel::recordHistory(const BeautifySettings& old, const BeautifySettings& next) {
    if (isApplyingHistory_) return;
    if (old == next) return;
    if (!redoStack_.empty()) setRedoStack({});

    // Steady time: a clock set back must not split or merge steps.
    const auto now = services_.clock->steadyNow();
    const bool opens = isGestureHeld_ ? !lastHistoryRecord_
                                      : !lastHistoryRecord_ || now - *lastHistoryRecord_ > coalescingWindow;
    if (opens) {
        auto steps = undoStack_;
        steps.push_back({old, committedPins_});
        if (steps.size() > historyLimit) steps.erase(steps.begin());
        setUndoStack(std::move(steps));
    }
    lastHistoryRecord_ = now;
}

void EditorModel::undo() { travelHistory(true); }

void EditorModel::redo() { travelHistory(false); }

// Takes the newest step off one stack, keeps the current state on the other and applies
// the step. Undo and redo mirror each other exactly.
void EditorModel::travelHistory(bool backward) {
    auto from = backward ? undoStack_ : redoStack_;
    if (from.empty()) {
        showToast(EditorToast::plain(backward ? "Nothing to undo" : "Nothing to redo"));
        return;
    }
    const EditorSnapshot step = from.back();
    from.pop_back();
    auto to = backward ? redoStack_ : undoStack_;
    to.push_back({settings_, pins()});
    if (backward) {
        setUndoStack(std::move(from));
        setRedoStack(std::move(to));
    } else {
        setRedoStack(std::move(from));
        setUndoStack(std::move(to));
    }
    applySnapshot(step);
}

void EditorModel::commitHistoryStep() {
    lastHistoryRecord_.reset();
    setIsGestureHeld(false);
    setCommittedPins(pins());
}

void EditorModel::beginGesture() {
    commitHistoryStep();
    setIsGestureHeld(true);
}

void EditorModel::clearHistory() {
    setUndoStack({});
    setRedoStack({});
    commitHistoryStep();
}

void EditorModel::updateHistoryFlags() {
    platform::assignProperty(this, canUndo_, !undoStack_.empty(), &EditorModel::canUndoChanged);
    platform::assignProperty(this, canRedo_, !redoStack_.empty(), &EditorModel::canRedoChanged);
}

void EditorModel::applySnapshot(const EditorSnapshot& step) {
    isApplyingHistory_ = true;
    setSettings(step.settings);
    isApplyingHistory_ = false;
    setPins(step.pins);
    setCommittedPins(step.pins);
    setRawTilt(step.settings.tilt);
    scheduleRender(false, false);
}

}  // namespace pelmora
