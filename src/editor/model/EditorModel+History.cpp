// Undo and redo, kept by the model's EditorHistory; the model reads the clock, shows the
// steps it gets back and says when there is nothing to undo or redo.
#include "editor/model/EditorModel.h"

namespace pelmora {

void EditorModel::recordHistory(const BeautifySettings& old, const BeautifySettings& next) {
    history_.record(old, next, services_.clock->steadyNow());
}

void EditorModel::undo() {
    if (const auto step = history_.undo({settings_, pins()})) {
        applySnapshot(*step);
    } else {
        showToast(EditorToast::plain("Nothing to undo"));
    }
}

void EditorModel::redo() {
    if (const auto step = history_.redo({settings_, pins()})) {
        applySnapshot(*step);
    } else {
        showToast(EditorToast::plain("Nothing to redo"));
    }
}

void EditorModel::commitHistoryStep() { history_.commitStep(pins()); }

void EditorModel::beginGesture() { history_.beginGesture(pins()); }

void EditorModel::clearHistory() { history_.clear(pins()); }

void EditorModel::updateHistoryFlags() { history_.updateFlags(); }

void EditorModel::applySnapshot(const EditorSnapshot& step) {
    {
        const EditorHistory::Applying applying(history_);
        setSettings(step.settings);
    }
    setPins(step.pins);
    history_.setCommittedPins(step.pins);
    setRawTilt(step.settings.tilt);
    scheduleRender(false, false);
}

}  // namespace pelmora
