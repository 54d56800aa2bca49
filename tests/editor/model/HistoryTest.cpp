/*
 * Tests the editor model's undo and redo history. The fixture loads a shot first, and then edits
 * the padding through setSettings. The tests check that writes close together in time merge into
 * one step, and that undo and redo restore settings, pins and raw tilt and render at once. They
 * also check that a new load empties both stacks and that undoing back to the loaded state clears
 * unsaved work.
 */
#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

class History : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        // Every test starts with a shot on stage, and its applied look puts nothing on the undo
        // stack.
        loadShot();
    }

    // One change of the padding, without a render: the history does not care.
    void change(double padding) {
        auto settings = model->settings();
        settings.padding = padding;
        model->setSettings(settings);
    }
};

TEST_F(History, FreshShotHasNothingToUndoThoughItsLookWasApplied) {
    EXPECT_TRUE(model->undoStack().empty());
    EXPECT_TRUE(model->redoStack().empty());
    EXPECT_FALSE(model->canUndo());
    EXPECT_FALSE(model->canRedo());
}

TEST_F(History, SliderDragOfTenWritesIsOneStepThatUndoesToBeforeTheFirst) {
    const auto before = model->settings();
    for (int i = 1; i <= 10; ++i) {
        change(0.01 * i);
        // Writes 100ms apart on the test clock merge into one step. The 1s advance in the load
        // test is what keeps two changes apart.
        clock.advance(100ms);
    }
    EXPECT_EQ(model->undoStack().size(), 1u);
    model->undo();
    EXPECT_EQ(model->settings(), before);
}

TEST_F(History, UndoThenRedoRestoresSettingsAndPinsAndTheRawTiltFollows) {
    auto tilted = model->settings();
    tilted.tilt = {12, -4, 1, 2};
    model->setAnglePinned(true);
    model->setAnglePresetIndex(3);
    model->setSettings(tilted);
    // Closes the step so that a single undo reverses the pins and the tilt together.
    model->commitHistoryStep();
    const auto pinsAfter = model->pins();
    model->undo();
    EXPECT_FALSE(model->anglePinned());
    EXPECT_EQ(model->anglePresetIndex(), 0);
    EXPECT_NE(model->settings().tilt, tilted.tilt);
    EXPECT_EQ(model->rawTilt(), model->settings().tilt);
    model->redo();
    EXPECT_EQ(model->settings(), tilted);
    EXPECT_EQ(model->pins(), pinsAfter);
    EXPECT_EQ(model->rawTilt(), tilted.tilt);
}

TEST_F(History, UndoAndRedoRenderAtOnce) {
    change(0.1);
    const auto generation = model->renderGeneration();
    model->undo();
    // The undo raises the generation by exactly one and puts one render in flight, without
    // waiting.
    EXPECT_EQ(model->renderGeneration(), generation + 1);
    EXPECT_EQ(model->settledLane().inFlight, 1);
}

TEST_F(History, NothingToUndoOrRedoSaysSoInAShortToast) {
    model->undo();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Nothing to undo");
    model->redo();
    EXPECT_EQ(model->toast()->text, "Nothing to redo");
    // Advancing the scheduler by 1600ms outlasts the short toast.
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
}

TEST_F(History, LoadingAnotherShotEmptiesBothStacks) {
    change(0.1);
    clock.advance(1s);
    change(0.2);
    model->undo();
    // The spies attach after the undo, so they count only the load's signals: each flag changes
    // once.
    QSignalSpy undoFlag(model.get(), &EditorModel::canUndoChanged);
    QSignalSpy redoFlag(model.get(), &EditorModel::canRedoChanged);
    loadShot(300, 300);
    EXPECT_FALSE(model->canUndo());
    EXPECT_FALSE(model->canRedo());
    EXPECT_EQ(undoFlag.count(), 1);
    EXPECT_EQ(redoFlag.count(), 1);
}

TEST_F(History, UndoingBackToTheBaselineLeavesNoUnsavedWorkAndRedoBringsItBack) {
    change(0.1);
    EXPECT_TRUE(model->hasUnsavedWork());
    model->undo();
    EXPECT_FALSE(model->hasUnsavedWork());
    model->redo();
    EXPECT_TRUE(model->hasUnsavedWork());
}

}  // namespace
}  // namespace pelmora::testing
