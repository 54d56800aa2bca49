#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include <QObject>

#include "editor/model/EditorPins.h"
#include "editor/model/EditorSnapshot.h"
#include "platform/tasks/Clock.h"

namespace pelmora {

// The editor's undo and redo: two stacks of snapshots of the composition with its pins, the
// step being recorded and the pins it will hold. Writes no more than half a second apart make
// one step, a held gesture makes one step however long it lasts, and a commit closes the
// step; past 60 steps the oldest goes. Times are steady times the caller reads, so a clock set
// back neither splits nor merges steps.
//
// Main thread only. Every property signals only on a real change; the stacks, which are
// compared by value, too.
class EditorHistory : public QObject {
    Q_OBJECT

    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(pelmora::EditorPins committedPins READ committedPins NOTIFY committedPinsChanged)
    Q_PROPERTY(bool isGestureHeld READ isGestureHeld NOTIFY isGestureHeldChanged)

public:
    using SteadyTime = platform::Clock::SteadyTime;

    static constexpr std::size_t stepLimit = 60;
    static constexpr auto coalescingWindow = std::chrono::milliseconds(500);

    explicit EditorHistory(QObject* parent = nullptr);

    const std::vector<EditorSnapshot>& undoStack() const { return undoStack_; }
    const std::vector<EditorSnapshot>& redoStack() const { return redoStack_; }
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    // The pins a step opened now holds: those of the last commit or applied step.
    const EditorPins& committedPins() const { return committedPins_; }
    // None stands for the distant past: the step is closed.
    const std::optional<SteadyTime>& lastRecord() const { return lastRecord_; }
    bool isGestureHeld() const { return isGestureHeld_; }
    bool isApplying() const { return isApplying_; }

    // Runs before every write of the settings: opens a step holding `old` or joins the current
    // one, and any write empties the redo stack. Equal settings, or a write while a step is
    // being applied, record nothing.
    void record(const BeautifySettings& old, const BeautifySettings& next, SteadyTime now);
    // Takes the newest step off the undo stack and keeps `current` on the redo stack; the step
    // to apply, or none when there is nothing to undo. Redo mirrors it exactly.
    std::optional<EditorSnapshot> undo(const EditorSnapshot& current);
    std::optional<EditorSnapshot> redo(const EditorSnapshot& current);
    // Closes the current step and ends a held gesture; the next write opens a step with `pins`.
    void commitStep(const EditorPins& pins);
    // Until the next commit, all writes make one step.
    void beginGesture(const EditorPins& pins);
    // Empties both stacks and commits.
    void clear(const EditorPins& pins);
    void setCommittedPins(const EditorPins& value);
    // Brings canUndo and canRedo up to date with the stacks.
    void updateFlags();

    // Marks a step as being applied while it lives, so the settings written to show the step
    // record nothing; restores the mark it found.
    class Applying {
    public:
        explicit Applying(EditorHistory& history);
        ~Applying();
        Applying(const Applying&) = delete;
        Applying& operator=(const Applying&) = delete;

    private:
        EditorHistory& history_;
        bool was_;
    };

signals:
    void undoStackChanged();
    void redoStackChanged();
    void canUndoChanged();
    void canRedoChanged();
    void committedPinsChanged();
    void isGestureHeldChanged();

private:
    std::optional<EditorSnapshot> travel(bool backward, const EditorSnapshot& current);
    void setUndoStack(std::vector<EditorSnapshot> value);
    void setRedoStack(std::vector<EditorSnapshot> value);
    void setIsGestureHeld(bool value);

    std::vector<EditorSnapshot> undoStack_;
    std::vector<EditorSnapshot> redoStack_;
    bool canUndo_ = false;
    bool canRedo_ = false;
    EditorPins committedPins_;
    std::optional<SteadyTime> lastRecord_;
    bool isGestureHeld_ = false;
    bool isApplying_ = false;
};

}  // namespace pelmora
