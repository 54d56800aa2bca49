/*
 * Records settings writes as undoable snapshots and moves them between the undo and redo stacks.
 * record decides per write whether to open a new step, using the gesture flag and the time of the
 * last record. commitStep and beginGesture close the current step. Each stack is rebuilt as a copy
 * and assigned through setters, so change signals and canUndo or canRedo follow the stacks.
 */
#include "editor/model/EditorHistory.h"

#include <utility>

#include "platform/tasks/Observation.h"

namespace pelmora {

using platform::assignProperty;

EditorHistory::EditorHistory(QObject* parent) : QObject(parent) {}

void EditorHistory::record(const BeautifySettings& old, const BeautifySettings& next, SteadyTime now) {
    // Writes made while an Applying guard lives, such as showing an undone step, neither push a
    // step nor empty redo.
    if (isApplying_) return;
    if (old == next) return;
    if (!redoStack_.empty()) setRedoStack({});

    // A held gesture opens a step only when the step is closed. Otherwise a step also opens after
    // more than 500 ms. lastRecord moves on every write, so the window slides: writes at 0, 300
    // and 900 ms make steps at 0 and 900.
    const bool opens = isGestureHeld_ ? !lastRecord_ : !lastRecord_ || now - *lastRecord_ > coalescingWindow;
    if (opens) {
        auto steps = undoStack_;
        // The step pairs the settings before the write with the pins committed when it opened.
        steps.push_back({old, committedPins_});
        // Holds the stack at 60 steps: a 61st drops the oldest.
        if (steps.size() > stepLimit) steps.erase(steps.begin());
        setUndoStack(std::move(steps));
    }
    lastRecord_ = now;
}

std::optional<EditorSnapshot> EditorHistory::undo(const EditorSnapshot& current) { return travel(true, current); }

std::optional<EditorSnapshot> EditorHistory::redo(const EditorSnapshot& current) { return travel(false, current); }

std::optional<EditorSnapshot> EditorHistory::travel(bool backward, const EditorSnapshot& current) {
    // Copies of both stacks, so the setters can compare them with the stored ones and signal.
    auto from = backward ? undoStack_ : redoStack_;
    if (from.empty()) return std::nullopt;
    EditorSnapshot step = from.back();
    from.pop_back();
    auto to = backward ? redoStack_ : undoStack_;
    // Keeping current on the opposite stack lets the reverse travel return to it.
    to.push_back(current);
    if (backward) {
        setUndoStack(std::move(from));
        setRedoStack(std::move(to));
    } else {
        setRedoStack(std::move(from));
        setUndoStack(std::move(to));
    }
    return step;
}

void EditorHistory::commitStep(const EditorPins& pins) {
    // Clearing the time closes the step, so the next write opens one.
    lastRecord_.reset();
    setIsGestureHeld(false);
    setCommittedPins(pins);
}

void EditorHistory::beginGesture(const EditorPins& pins) {
    commitStep(pins);
    setIsGestureHeld(true);
}

void EditorHistory::clear(const EditorPins& pins) {
    setUndoStack({});
    setRedoStack({});
    commitStep(pins);
}

void EditorHistory::updateFlags() {
    assignProperty(this, canUndo_, !undoStack_.empty(), &EditorHistory::canUndoChanged);
    assignProperty(this, canRedo_, !redoStack_.empty(), &EditorHistory::canRedoChanged);
}

void EditorHistory::setUndoStack(std::vector<EditorSnapshot> value) {
    assignProperty(this, undoStack_, std::move(value), &EditorHistory::undoStackChanged);
    updateFlags();
}

void EditorHistory::setRedoStack(std::vector<EditorSnapshot> value) {
    assignProperty(this, redoStack_, std::move(value), &EditorHistory::redoStackChanged);
    updateFlags();
}

void EditorHistory::setCommittedPins(const EditorPins& value) {
    assignProperty(this, committedPins_, value, &EditorHistory::committedPinsChanged);
}

void EditorHistory::setIsGestureHeld(bool value) {
    assignProperty(this, isGestureHeld_, value, &EditorHistory::isGestureHeldChanged);
}

// Saves the mark it found, so nested guards restore it in order.
EditorHistory::Applying::Applying(EditorHistory& history)
    : history_(history), was_(std::exchange(history.isApplying_, true)) {}

EditorHistory::Applying::~Applying() { history_.isApplying_ = was_; }

}  // namespace pelmora
