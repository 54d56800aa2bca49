/*
 * Tests the angle tool. Engaging copies the shown tilt into a raw angle, and pointer motion moves
 * that raw angle. The shown angle is derived from the raw one: in auto mode the roll comes from
 * the pan and a rubber band eases past a soft limit, while manual mode snaps to detents.
 * Disengaging keeps or discards the angle with a toast, and a kept, moved angle makes one undo
 * step, pins the angle and sends an analytics event. The fixture loads a shot, starts analytics
 * and selects the angle tool before every test.
 */
#include <limits>

#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"
#include "look/AnglePreset.h"

namespace pelmora::testing {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Raw degrees per unit of pointer motion: 10 units to the right raise the pan by 1.9.
constexpr double degreesPerUnit = 0.19;

class Tilt : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        loadShot();   // Studio, a flat look shown at the gentle angle -10, 8, 0.6
        analytics.startAnalytics();
        model->selectTool(EditorTool::angle);
    }

    std::string toastText() const { return model->toast() ? model->toast()->text : std::string(); }

    // Moves the raw pan to `pan` in one motion, tilt and roll untouched.
    void dragPanTo(double pan) { model->moveTilt((pan - model->rawTilt().pan) / degreesPerUnit, 0, false, false); }
};

TEST_F(Tilt, EngagingNeedsTheAngleToolAndCopiesTheShownAngle) {
    // With no tool selected, engaging fails, and the move that follows leaves the settings as
    // loaded.
    model->selectTool(std::nullopt);
    model->engageTilt();
    EXPECT_FALSE(model->isEngaged());
    model->moveTilt(50, 0, false, false);
    EXPECT_EQ(model->settings().tilt, (TiltSettings{-10, 8, 0.6, 2.2}));

    model->selectTool(EditorTool::angle);
    model->engageTilt();
    EXPECT_TRUE(model->isEngaged());
    EXPECT_EQ(model->tiltBeforeEngaging(), model->settings().tilt);
    EXPECT_EQ(model->rawTilt(), model->settings().tilt);
}

TEST_F(Tilt, EngagingRendersOnceAtTheQuickSizeAndShowsNothingOfIt) {
    const auto generation = model->renderGeneration();
    // The shown preview is kept so the test can check that the quick render never replaces it.
    const platform::Image shown = *model->preview();
    renderer.calls.clear();
    model->engageTilt();
    EXPECT_FALSE(model->isRendering());
    runner.runAll();
    ASSERT_EQ(renderer.calls.size(), 1u);
    const auto inf = std::numeric_limits<double>::infinity();
    // The expected scale is the one a RenderRequest gives for the current source and settings with
    // an 800 wide bound and an unbounded height.
    EXPECT_DOUBLE_EQ(renderer.calls[0].scale,
                     (RenderRequest{*model->source(), model->settings(), {800, inf}, 0, false}.scale()));
    EXPECT_EQ(renderer.calls[0].settings, model->settings());
    // The generation and the preview object stay the same: the quick render is made but not shown.
    EXPECT_EQ(model->renderGeneration(), generation);
    EXPECT_TRUE(model->preview()->isSameObject(shown));

    // Engaged already, or without the angle tool: nothing more.
    model->engageTilt();
    // Disengages and drops the tool, so the following engage has no angle tool and renders
    // nothing.
    model->disengageTilt(true);
    model->selectTool(std::nullopt);
    model->engageTilt();
    runner.runAll();
    EXPECT_EQ(renderer.calls.size(), 1u);
}

struct MoveCase {
    const char* name;
    AngleMode mode;
    double dx, dy;
    bool fine, roll;
    TiltSettings rawChange;   // added to the raw angle
};

class TiltMotion : public Tilt, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TiltMotion, PointerMotionMovesTheRawAngle) {
    const MoveCase c = GetParam();
    model->setAngleMode(c.mode);
    model->engageTilt();
    const TiltSettings before = model->rawTilt();
    model->moveTilt(c.dx, c.dy, c.fine, c.roll);
    // The tolerance absorbs floating point error in the per-unit scaling.
    EXPECT_NEAR(model->rawTilt().pan, before.pan + c.rawChange.pan, 1e-9);
    EXPECT_NEAR(model->rawTilt().tilt, before.tilt + c.rawChange.tilt, 1e-9);
    // Auto keeps no raw roll of its own: it derives the roll from the pan.
    if (c.mode == AngleMode::manual) {
        EXPECT_NEAR(model->rawTilt().roll, before.roll + c.rawChange.roll, 1e-9);
    }
    // Motion never changes the distance, whatever the mode.
    EXPECT_EQ(model->rawTilt().distance, before.distance);
}

// Fine motion moves 0.06 per unit, so 10 units give 0.6, and a positive dy lowers the tilt. In
// manual mode with roll, 10 units right add 0.95 to the roll, half the 1.9 pan rate, and dy is
// ignored. NaN deltas leave every axis where it was.
INSTANTIATE_TEST_SUITE_P(
    EditorModel, TiltMotion,
    ::testing::Values(
        MoveCase{"RightRaisesThePan", AngleMode::automatic, 10, 0, false, false, {1.9, 0, 0, 0}},
        MoveCase{"UpRaisesTheTilt", AngleMode::automatic, 0, -10, false, false, {0, 1.9, 0, 0}},
        MoveCase{"FineIsSlower", AngleMode::automatic, 10, 10, true, false, {0.6, -0.6, 0, 0}},
        MoveCase{"ShiftInAutoPansAsWithout", AngleMode::automatic, 10, -10, false, true, {1.9, 1.9, 0, 0}},
        MoveCase{"ShiftInManualRollsAtHalfRate", AngleMode::manual, 10, -30, false, true, {0, 0, 0.95, 0}},
        MoveCase{"NotANumberMovesNothing", AngleMode::manual, nan, nan, false, false, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tilt, AutoDerivesTheRollFromThePanAndNeverSnaps) {
    model->engageTilt();
    // Auto mode derives the roll as -0.06 times the pan: a pan of 14 gives a roll of -0.84.
    dragPanTo(14);
    EXPECT_NEAR(model->settings().tilt.pan, 14, 1e-9);
    EXPECT_NEAR(model->settings().tilt.roll, -0.06 * 14, 1e-9);
    EXPECT_FALSE(model->isSnapped());
}

TEST_F(Tilt, RubberBandEasesPastTheSoftLimitAndAnswersAReversalAtOnce) {
    model->engageTilt();
    // A raw pan of 30 lies past the soft limit of 26, so the shown pan eases to somewhere between
    // 26 and 30.
    dragPanTo(30);
    const double eased = model->settings().tilt.pan;
    EXPECT_GT(eased, 26);
    EXPECT_LT(eased, 30);

    model->moveTilt(5000, 0, false, false);   // far past the band
    // The raw pan stops at 26 + 1.6 × 18 = 54.8, however far the pointer goes, while the shown pan
    // stays at or below 44.
    EXPECT_NEAR(model->rawTilt().pan, 26 + 1.6 * 18, 1e-9);
    const double stretched = model->settings().tilt.pan;
    EXPECT_LE(stretched, 44);   // the band never passes its end

    model->moveTilt(-10, 0, false, false);
    // Ten units back lower the shown pan at once, with no slack to take up first.
    EXPECT_LT(model->settings().tilt.pan, stretched);
}

struct DetentCase {
    double rawPan;
    double shownPan;
    bool snapped;
};

class Detents : public Tilt, public ::testing::WithParamInterface<DetentCase> {};

TEST_P(Detents, ManualSnapsToNearbyDetents) {
    model->setAngleMode(AngleMode::manual);
    model->engageTilt();
    dragPanTo(GetParam().rawPan);
    EXPECT_NEAR(model->settings().tilt.pan, GetParam().shownPan, 1e-9);
    // A tilt of 8 is far from every detent, so it is shown unsnapped.
    EXPECT_EQ(model->settings().tilt.tilt, 8);   // away from every detent
    EXPECT_EQ(model->isSnapped(), GetParam().snapped);
}

// Raw pans near a detent snap to it: 14 to 15, 21 to 22.5, 31.5 to 30 and -16 to -15. Each of
// those snapped pans is a multiple of 7.5. A raw 1 shows 0 yet isSnapped stays false, and 5 stays
// 5.
INSTANTIATE_TEST_SUITE_P(EditorModel, Detents,
                         ::testing::Values(DetentCase{14, 15, true}, DetentCase{1, 0, false},
                                           DetentCase{5, 5, false}, DetentCase{21, 22.5, true},
                                           DetentCase{31.5, 30, true}, DetentCase{-16, -15, true}));

TEST_F(Tilt, EngagedMotionRendersQuicklyAndSettlesLater) {
    model->engageTilt();
    model->moveTilt(10, 0, false, false);
    // A move while engaged leaves a settle render pending, to follow the quick one.
    EXPECT_TRUE(model->isSettlePending());
}

TEST_F(Tilt, KeepingAnUnmovedAngleNamesItButNeitherPinsNorSignals) {
    model->engageTilt();
    model->disengageTilt(true);
    EXPECT_FALSE(model->isEngaged());
    EXPECT_FALSE(model->anglePinned());
    // The toast gives the pan and tilt to one decimal with a sign, followed by degree signs.
    EXPECT_EQ(toastText(), "Pan -10.0\u00B0 \u00B7 Tilt +8.0\u00B0");
    EXPECT_TRUE(analyticsClient.sentNames().empty());
}

TEST_F(Tilt, KeepingAMovedAngleIsOneUndoStepThatPinsAndSignals) {
    const auto before = model->settings().tilt;
    model->engageTilt();
    // Five moves of (-4, -2) take the pan from -10 by 5 × -0.76 to -13.8 and the tilt from 8 by 5
    // × 0.38 to 9.9, which matches the toast below.
    for (int i = 0; i < 5; ++i) {
        model->moveTilt(-4, -2, false, false);
        clock.advance(100ms);
    }
    model->disengageTilt(true);
    EXPECT_TRUE(model->anglePinned());
    ASSERT_EQ(analyticsClient.sentNames(), std::vector<std::string>{"core_action"});
    EXPECT_EQ(analyticsClient.calls().back().parameters.at("action"), "tilt_used");
    // All five moves together make a single undo step.
    EXPECT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(toastText(), "Pan -13.8\u00B0 \u00B7 Tilt +9.9\u00B0");

    // Undo restores the tilt from before engaging and clears the pin.
    model->undo();
    EXPECT_EQ(model->settings().tilt, before);
    EXPECT_FALSE(model->anglePinned());
}

TEST_F(Tilt, DiscardingReshapesTheEarlierAngleAndKeepsItAsTheRawAngle) {
    model->chooseAnglePreset(3);   // Close turn: -11.5, -8, -0.5
    const TiltSettings earlier = AnglePreset::all()[3].tilt;
    model->engageTilt();
    // Forty units move the raw pan by 7.6 before the discard throws that move away.
    model->moveTilt(40, 0, false, false);
    model->disengageTilt(false);
    EXPECT_EQ(toastText(), "Angle discarded");
    EXPECT_EQ(model->rawTilt(), earlier);
    // In auto mode the roll is derived from the earlier pan: -0.06 × -11.5 = 0.69.
    EXPECT_NEAR(model->settings().tilt.roll, -0.06 * -11.5, 1e-9);
    EXPECT_GT(model->settings().tilt.tilt, -8);   // eased below -6
}

TEST_F(Tilt, AToolChangeWhileEngagedKeepsAndPinsTheAngle) {
    model->engageTilt();
    model->moveTilt(30, 0, false, false);
    const auto dragged = model->settings().tilt;
    // Changing the tool while engaged disengages and keeps the dragged angle, as keeping it would.
    model->selectTool(EditorTool::color);
    EXPECT_FALSE(model->isEngaged());
    EXPECT_TRUE(model->anglePinned());
    EXPECT_EQ(model->settings().tilt, dragged);
    EXPECT_EQ(model->tool(), EditorTool::color);
}

TEST_F(Tilt, SwitchingModesReshapesTheRawAngleAndAlwaysNamesTheMode) {
    QSignalSpy modeChanges(model.get(), &EditorModel::modeChanged);
    model->setAngleMode(AngleMode::manual);
    EXPECT_EQ(toastText(), "Manual \u2014 all three axes");
    model->engageTilt();
    model->moveTilt(30, 0, false, true);   // the shown roll 0 (snapped) + 2.85
    model->disengageTilt(true);
    EXPECT_NEAR(model->settings().tilt.roll, 2.85, 1e-9);

    // Back in auto mode, the roll is derived from the pan of -10 again, giving 0.6, and the manual
    // roll of 2.85 is dropped.
    model->setAngleMode(AngleMode::automatic);
    EXPECT_NEAR(model->settings().tilt.roll, -0.06 * -10, 1e-9);
    EXPECT_EQ(toastText(), "Auto \u2014 angles that work");
    // Choosing the mode already set still names it in a toast, but modeChanged fires only for the
    // two real changes.
    model->setAngleMode(AngleMode::automatic);
    EXPECT_EQ(toastText(), "Auto \u2014 angles that work");
    EXPECT_EQ(modeChanges.count(), 2);
}

TEST_F(Tilt, DisengagingWhileIdleOnlyClosesTheHistoryStep) {
    const auto before = model->settings();
    model->dismissToast();
    // Disengaging without ever engaging changes no setting, shows no toast and records no history.
    model->disengageTilt(false);
    EXPECT_EQ(model->settings(), before);
    EXPECT_FALSE(model->toast());
    EXPECT_FALSE(model->lastHistoryRecord());
}

}  // namespace
}  // namespace pelmora::testing
