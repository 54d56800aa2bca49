#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

class History : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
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

struct GapCase {
    std::chrono::milliseconds gap;
    std::size_t steps;
};

class Coalescing : public History, public ::testing::WithParamInterface<GapCase> {};

TEST_P(Coalescing, ChangesJoinOneStepWhileTheyComeNoMoreThanHalfASecondApart) {
    change(0.1);
    clock.advance(GetParam().gap);
    change(0.2);
    EXPECT_EQ(model->undoStack().size(), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(EditorModel, Coalescing,
                         ::testing::Values(GapCase{std::chrono::milliseconds(490), 1},
                                           GapCase{std::chrono::milliseconds(500), 1},
                                           GapCase{std::chrono::milliseconds(510), 2},
                                           GapCase{std::chrono::milliseconds(600), 2}));

TEST_F(History, SliderDragOfTenWritesIsOneStepThatUndoesToBeforeTheFirst) {
    const auto before = model->settings();
    for (int i = 1; i <= 10; ++i) {
        change(0.01 * i);
        clock.advance(100ms);
    }
    EXPECT_EQ(model->undoStack().size(), 1u);
    model->undo();
    EXPECT_EQ(model->settings(), before);
}

TEST_F(History, TheWindowRunsFromThePreviousChangeNotTheFirst) {
    for (int i = 1; i <= 8; ++i) {
        change(0.01 * i);
        clock.advance(400ms);
    }
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(History, WritingEqualSettingsRecordsNothingAndKeepsRedo) {
    change(0.1);
    model->undo();
    ASSERT_TRUE(model->canRedo());
    model->setSettings(model->settings());
    EXPECT_TRUE(model->canRedo());
    EXPECT_FALSE(model->canUndo());
}

TEST_F(History, SixtyOneSeparateChangesKeepTheNewestSixty) {
    const auto first = model->settings();
    for (int i = 1; i <= 61; ++i) {
        change(0.001 * i);
        clock.advance(600ms);
    }
    EXPECT_EQ(model->undoStack().size(), 60u);
    EXPECT_NE(model->undoStack().front().settings, first);
    EXPECT_EQ(model->undoStack().front().settings.padding, 0.001);
}

TEST_F(History, HeldGestureIsOneStepAndTheNextChangeAfterItOpensANewOne) {
    model->beginGesture();
    for (int i = 1; i <= 5; ++i) {
        change(0.02 * i);
        clock.advance(2s);
    }
    EXPECT_EQ(model->undoStack().size(), 1u);
    model->commitHistoryStep();
    EXPECT_FALSE(model->isGestureHeld());
    change(0.5);
    EXPECT_EQ(model->undoStack().size(), 2u);
}

TEST_F(History, CommitClosesTheStepEvenWithinHalfASecond) {
    change(0.1);
    model->commitHistoryStep();
    clock.advance(10ms);
    change(0.2);
    EXPECT_EQ(model->undoStack().size(), 2u);
}

TEST_F(History, AnyChangeAfterUndoEmptiesRedoEvenWhenItJoinsNoNewStep) {
    change(0.1);
    clock.advance(600ms);
    change(0.2);
    model->undo();
    clock.advance(100ms);   // within the window of the change before the undo
    change(0.3);
    EXPECT_TRUE(model->redoStack().empty());
    EXPECT_FALSE(model->canRedo());
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(History, UndoThenRedoRestoresSettingsAndPinsAndTheRawTiltFollows) {
    auto tilted = model->settings();
    tilted.tilt = {12, -4, 1, 2};
    model->setAnglePinned(true);
    model->setAnglePresetIndex(3);
    model->setSettings(tilted);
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
    EXPECT_EQ(model->renderGeneration(), generation + 1);
    EXPECT_EQ(model->settledLane().inFlight, 1);
}

TEST_F(History, ThreeStepsUndoneThriceAndRedoneTwiceLeaveBothPossible) {
    for (double p : {0.1, 0.2, 0.3}) {
        change(p);
        clock.advance(1s);
    }
    for (int i = 0; i < 3; ++i) model->undo();
    model->redo();
    model->redo();
    EXPECT_TRUE(model->canUndo());
    EXPECT_TRUE(model->canRedo());
    EXPECT_LE(model->undoStack().size() + model->redoStack().size(), EditorModel::historyLimit);
}

TEST_F(History, NothingToUndoOrRedoSaysSoInAShortToast) {
    model->undo();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Nothing to undo");
    model->redo();
    EXPECT_EQ(model->toast()->text, "Nothing to redo");
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
}

TEST_F(History, LoadingAnotherShotEmptiesBothStacks) {
    change(0.1);
    clock.advance(1s);
    change(0.2);
    model->undo();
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
