/*
 * Tests EditorHistory on its own. The fixture keeps settings, pins and a hand-moved time `now`.
 * Each write records the old and new settings at `now`. undo and redo pass the current snapshot to
 * the history and apply the returned step inside an Applying guard, so applying it records
 * nothing, and then commit the step's pins. The tests cover joining changes within half a second,
 * the sixty-step limit, held gestures, commits, emptying redo, and which signals fire.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "editor/model/EditorHistory.h"

namespace pelmora {
namespace {

using namespace std::chrono_literals;

// The history on its own, fed as the model feeds it: every write of the settings is recorded
// at a time the test moves on, and a step undone or redone is applied as the model applies it.
class EditorHistoryTest : public ::testing::Test {
protected:
    EditorHistory history;
    BeautifySettings settings = BeautifySettings::standard();
    EditorPins pins;
    // Starts at the clock's zero; only the tests move it forward.
    EditorHistory::SteadyTime now{};

    void write(const BeautifySettings& next) {
        // The old settings must be handed over before the next line replaces them, because each
        // step stores the state from before the change.
        history.record(settings, next, now);
        settings = next;
    }

    // One change of the padding.
    void change(double padding) {
        auto next = settings;
        next.padding = padding;
        write(next);
    }

    void undo() {
        // undo returns nothing when there is nothing to undo, and then nothing is applied.
        if (const auto step = history.undo({settings, pins})) apply(*step);
    }
    void redo() {
        if (const auto step = history.redo({settings, pins})) apply(*step);
    }
    void apply(const EditorSnapshot& step) {
        {
            // While the guard lives, writing the restored settings records nothing. Without it, an
            // undo would push a fresh step and empty the redo stack.
            const EditorHistory::Applying applying(history);
            write(step.settings);
        }
        pins = step.pins;
        // The applied pins become the committed pins, which the next recorded step stores.
        history.setCommittedPins(step.pins);
    }
};

TEST_F(EditorHistoryTest, ANewHistoryHasNothingToUndoOrRedo) {
    EXPECT_TRUE(history.undoStack().empty());
    EXPECT_TRUE(history.redoStack().empty());
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.lastRecord());
    EXPECT_EQ(history.undo({settings, pins}), std::nullopt);
    EXPECT_EQ(history.redo({settings, pins}), std::nullopt);
}

struct GapCase {
    std::chrono::milliseconds gap;
    std::size_t steps;
};

class Coalescing : public EditorHistoryTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(Coalescing, ChangesJoinOneStepWhileTheyComeNoMoreThanHalfASecondApart) {
    change(0.1);
    // Gaps of 490 and 500 ms join into one step, while 510 and 600 ms split, so a gap of exactly
    // 500 ms still joins.
    now += GetParam().gap;
    change(0.2);
    EXPECT_EQ(history.undoStack().size(), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(EditorHistory, Coalescing,
                         ::testing::Values(GapCase{std::chrono::milliseconds(490), 1},
                                           GapCase{std::chrono::milliseconds(500), 1},
                                           GapCase{std::chrono::milliseconds(510), 2},
                                           GapCase{std::chrono::milliseconds(600), 2}));

TEST_F(EditorHistoryTest, TheWindowRunsFromThePreviousChangeNotTheFirst) {
    // The changes land at 0, 400 … 2800 ms. That spans 2.8 s, but each one is within 500 ms of the
    // one before, so all eight stay one step.
    for (int i = 1; i <= 8; ++i) {
        change(0.01 * i);
        now += 400ms;
    }
    EXPECT_EQ(history.undoStack().size(), 1u);
}

TEST_F(EditorHistoryTest, WritingEqualSettingsRecordsNothingAndKeepsRedo) {
    change(0.1);
    undo();
    ASSERT_TRUE(history.canRedo());
    // After the undo, `settings` already equals the restored state, so this write changes nothing
    // and must neither record a step nor drop the redo.
    write(settings);
    EXPECT_TRUE(history.canRedo());
    EXPECT_FALSE(history.canUndo());
}

TEST_F(EditorHistoryTest, SixtyOneSeparateChangesKeepTheNewestSixty) {
    const auto first = settings;
    // Sixty-one changes 600 ms apart make sixty-one steps, and the oldest is dropped. The front
    // step then holds the state from before the second change, which has padding 0.001.
    for (int i = 1; i <= 61; ++i) {
        change(0.001 * i);
        now += 600ms;
    }
    EXPECT_EQ(history.undoStack().size(), 60u);
    EXPECT_NE(history.undoStack().front().settings, first);
    EXPECT_EQ(history.undoStack().front().settings.padding, 0.001);
}

TEST_F(EditorHistoryTest, HeldGestureIsOneStepAndTheNextChangeAfterItOpensANewOne) {
    // While the gesture is held, five changes 2 s apart stay one step. commitStep releases the
    // gesture, so the next change opens a second step.
    history.beginGesture(pins);
    for (int i = 1; i <= 5; ++i) {
        change(0.02 * i);
        now += 2s;
    }
    EXPECT_EQ(history.undoStack().size(), 1u);
    history.commitStep(pins);
    EXPECT_FALSE(history.isGestureHeld());
    change(0.5);
    EXPECT_EQ(history.undoStack().size(), 2u);
}

TEST_F(EditorHistoryTest, CommitClosesTheStepEvenWithinHalfASecond) {
    change(0.1);
    // The commit closes the open step, so a change only 10 ms later still starts a new one.
    history.commitStep(pins);
    now += 10ms;
    change(0.2);
    EXPECT_EQ(history.undoStack().size(), 2u);
}

TEST_F(EditorHistoryTest, AnyChangeAfterUndoEmptiesRedoEvenWhenItJoinsNoNewStep) {
    change(0.1);
    now += 600ms;
    change(0.2);
    undo();
    now += 100ms;   // within the window of the change before the undo
    // The last recorded change was at 600 ms and this one is at 700 ms, so it joins the remaining
    // step and adds none. Redo is emptied anyway.
    change(0.3);
    EXPECT_TRUE(history.redoStack().empty());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoStack().size(), 1u);
}

TEST_F(EditorHistoryTest, ThreeStepsUndoneThriceAndRedoneTwiceLeaveBothPossible) {
    for (double p : {0.1, 0.2, 0.3}) {
        change(p);
        now += 1s;
    }
    // Three undos empty the undo stack, and the two redos leave one step on each side.
    for (int i = 0; i < 3; ++i) undo();
    redo();
    redo();
    EXPECT_TRUE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
    EXPECT_LE(history.undoStack().size() + history.redoStack().size(), EditorHistory::stepLimit);
}

TEST_F(EditorHistoryTest, AStepKeepsThePinsOfTheLastCommitAndUndoKeepsTheCurrentStateForRedo) {
    const auto before = settings;
    const EditorPins committed{true, false, 2, 3, 0, false};
    history.commitStep(committed);
    pins = {true, true, 4, 3, 5, true};   // chosen since, not yet committed
    change(0.3);
    const EditorSnapshot current{settings, pins};

    // The returned step holds the settings from before the change with the pins of the last
    // commit, not the pins chosen since. The current snapshot goes onto redo, and redoing returns
    // it and puts the step back.
    const auto step = history.undo(current);
    ASSERT_TRUE(step);
    EXPECT_EQ(*step, (EditorSnapshot{before, committed}));
    EXPECT_EQ(history.redoStack(), std::vector{current});
    EXPECT_EQ(history.redo(*step), current);
    EXPECT_EQ(history.undoStack(), std::vector{*step});
}

TEST_F(EditorHistoryTest, WritesWhileAStepIsAppliedRecordNothingAndTheMarkIsRestored) {
    {
        const EditorHistory::Applying outer(history);
        {
            // Guards nest. When the inner one ends, the outer mark is restored rather than
            // cleared.
            const EditorHistory::Applying inner(history);
            EXPECT_TRUE(history.isApplying());
        }
        EXPECT_TRUE(history.isApplying());
        // Recorded under the guard, so nothing is stored and lastRecord stays empty. The later
        // change 0.2 therefore opens a fresh step instead of joining this one.
        change(0.1);
    }
    EXPECT_FALSE(history.isApplying());
    EXPECT_TRUE(history.undoStack().empty());
    EXPECT_FALSE(history.lastRecord());
    change(0.2);
    EXPECT_EQ(history.undoStack().size(), 1u);
}

TEST_F(EditorHistoryTest, EachValueSignalsOnlyOnARealChange) {
    QSignalSpy undoStack(&history, &EditorHistory::undoStackChanged);
    QSignalSpy canUndo(&history, &EditorHistory::canUndoChanged);
    QSignalSpy canRedo(&history, &EditorHistory::canRedoChanged);
    QSignalSpy gesture(&history, &EditorHistory::isGestureHeldChanged);
    QSignalSpy committed(&history, &EditorHistory::committedPinsChanged);

    // Clearing an empty history with the pins already committed emits nothing.
    history.clear(pins);   // already empty and committed
    change(0.1);
    now += 1s;
    change(0.2);           // a second step: the stack changes, canUndo does not
    history.beginGesture(pins);
    history.commitStep({true, false, 0, 0, 0, false});
    // The expected counts are: two stack changes for the two steps, one canUndo change from false
    // to true, no canRedo change, two gesture changes for begin and commit, and one committedPins
    // change because the repeated commit carries the same pins.
    history.commitStep({true, false, 0, 0, 0, false});   // nothing held, the same pins

    EXPECT_EQ(undoStack.count(), 2);
    EXPECT_EQ(canUndo.count(), 1);
    EXPECT_EQ(canRedo.count(), 0);
    EXPECT_EQ(gesture.count(), 2);
    EXPECT_EQ(committed.count(), 1);
}

}  // namespace
}  // namespace pelmora
