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

void EditorModel::undo() {
    if (undoStack_.empty()) {
        showToast(EditorToast::plain("Nothing to undo"));
        return;
    }
    auto steps = undoStack_;
    const EditorSnapshot step = steps.back();
    steps.pop_back();
    setUndoStack(std::move(steps));
    auto redoSteps = redoStack_;
    redoSteps.push_back({settings_, pins()});
    setRedoStack(std::move(redoSteps));
    applySnapshot(step);
}

void EditorModel::redo() {
    if (redoStack_.empty()) {
        showToast(EditorToast::plain("Nothing to redo"));
        return;
    }
    auto steps = redoStack_;
    const EditorSnapshot step = steps.back();
    steps.pop_back();
    setRedoStack(std::move(steps));
    auto undoSteps = undoStack_;
    undoSteps.push_back({settings_, pins()});
    setUndoStack(std::move(undoSteps));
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
