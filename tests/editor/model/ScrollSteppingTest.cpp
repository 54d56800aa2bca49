/*
 * Tests how the editor model turns scroll deltas into whole steps, ten units each, and what each
 * tool does with them. The Scrolling fixture loads a shot first, so every case has a stage.
 * ScrollSteps and PaddingScroll run tables of events and padding values. The colour and frame
 * tools step backdrop presets and frame styles, one undo step each, other tools scroll the
 * padding, and space steps within the tool or through the looks.
 */
#include <limits>
#include <vector>

#include "editor/model/EditorModelTestSupport.h"
#include "look/BackgroundPreset.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

// Used to check that deltas which are not finite are ignored.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class Scrolling : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        loadShot();
    }

    std::string toastText() const { return model->toast() ? model->toast()->text : std::string(); }
    // The id of the current backdrop preset, found through the model's index into
    // BackgroundPreset::all.
    const std::string& backdropID() const {
        return BackgroundPreset::all()[std::size_t(model->backgroundPresetIndex())].id;
    }
    void setFrame(FrameStyle frame) {
        auto settings = model->settings();
        settings.frame = frame;
        model->setSettings(settings);
        // Committed so the frame change is its own undo step before the tests count steps.
        model->commitHistoryStep();
    }
};

// One scroll event: the pause before it and its delta.
struct ScrollEvent {
    int pauseMs;
    double delta;
};

struct StepCase {
    const char* name;
    std::vector<ScrollEvent> events;
    std::vector<qint64> steps;   // the whole steps each event gives, 0 for none
    double kept;                 // what is left towards the next step
};

class ScrollSteps : public Scrolling, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ScrollSteps, DeltasAddUpToWholeStepsOfTenUnitsWithinOneGesture) {
    std::vector<qint64> steps;
    for (const ScrollEvent& event : GetParam().events) {
        clock.advance(std::chrono::milliseconds(event.pauseMs));
        // The fake clock moves by each event's pause before the delta is fed; an event that gives
        // no step counts as 0.
        steps.push_back(model->scrollSteps(false, event.delta).value_or(0));
    }
    EXPECT_EQ(steps, GetParam().steps);
    EXPECT_DOUBLE_EQ(model->scrolledSinceStep(), GetParam().kept);
}

// Steps are ten units: 35 gives 3 and keeps 5, and -25 gives -2 and keeps -5. Reversing drops the
// 8 and keeps -3. A pause over 200 ms drops the kept part, but at exactly 200 ms 8 + 2 makes a
// step. NaN and infinity leave the kept 4, so 6 more make a step. 1e300 stops at 100 steps and
// keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    EditorModel, ScrollSteps,
    ::testing::Values(
        StepCase{"FiveSmallDeltasMakeOneStepOnTheFifth",
                 {{1000, 2}, {100, 2}, {100, 2}, {100, 2}, {100, 2}}, {0, 0, 0, 0, 1}, 0},
        StepCase{"OneLargeDeltaMakesSeveralStepsAndKeepsTheRest", {{1000, 35}}, {3}, 5},
        StepCase{"BackwardKeepsItsSign", {{1000, -25}}, {-2}, -5},
        StepCase{"ChangeOfDirectionStartsAfresh", {{1000, 8}, {100, -3}}, {0, 0}, -3},
        StepCase{"PauseOverAFifthOfASecondDiscards", {{1000, 8}, {300, 8}}, {0, 0}, 8},
        StepCase{"PauseOfExactlyAFifthStillCounts", {{1000, 8}, {200, 2}}, {0, 1}, 0},
        StepCase{"WheelNotchesStepOnceEach", {{1000, 10}, {50, 10}, {50, -10}}, {1, 1, -1}, 0},
        StepCase{"NotANumberIsIgnored", {{1000, 4}, {10, nan}, {10, infinity}, {10, 6}}, {0, 0, 0, 1}, 0},
        StepCase{"AHugeDeltaMakesAtMostAHundredSteps", {{1000, 1e300}}, {100}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scrolling, MomentumNeverStepsNorCounts) {
    // Momentum gives no step and leaves the 6 from the first event as it was.
    EXPECT_FALSE(model->scrollSteps(false, 6));
    EXPECT_FALSE(model->scrollSteps(true, 50));
    EXPECT_EQ(model->scrolledSinceStep(), 6);
}

TEST_F(Scrolling, ColourToolStepsBackdropsEachAsItsOwnUndoStep) {
    analytics.startAnalytics();
    model->selectTool(EditorTool::color);
    // 35 units make three steps, each its own undo step and analytics event, and the toast names
    // the last.
    model->handleScroll(35, false);
    EXPECT_EQ(backdropID(), "indigo");   // none → match → slate → indigo
    EXPECT_EQ(model->undoStack().size(), 3u);
    EXPECT_EQ(analyticsClient.sentNames().size(), 3u);
    EXPECT_EQ(toastText(), "Indigo");

    clock.advance(1s);
    // After a one-second pause, -20 makes two steps back: indigo, slate, match.
    model->handleScroll(-20, false);
    EXPECT_EQ(backdropID(), "match");
}

TEST_F(Scrolling, FrameToolWrapsFromGlassToNoneNamingEachStep) {
    setFrame(FrameStyle::glass);
    model->selectTool(EditorTool::frame);
    const auto steps = model->undoStack().size();
    // Two steps from glass wrap through none to window, so undoing one step returns to none.
    model->handleScroll(20, false);
    EXPECT_EQ(model->settings().frame, FrameStyle::window);
    EXPECT_EQ(toastText(), "Window");
    EXPECT_EQ(model->undoStack().size(), steps + 2);
    model->undo();
    EXPECT_EQ(model->settings().frame, FrameStyle::none);
}

TEST_F(Scrolling, MomentumMovesThePaddingButNeverPresetsOrFrames) {
    model->selectTool(EditorTool::frame);
    const auto before = model->settings();
    // The frame tool ignores momentum.
    model->handleScroll(40, true);
    EXPECT_EQ(model->settings(), before);

    model->selectTool(std::nullopt);
    model->handleScroll(40, true);
    // With no tool, momentum does move the padding: 40 units add 0.06, or 0.0015 per unit.
    EXPECT_DOUBLE_EQ(model->settings().padding, before.padding + 0.06);
}

struct PaddingCase {
    double from;
    double delta;
    double to;
};

class PaddingScroll : public Scrolling, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(PaddingScroll, OtherToolsScrollThePaddingWithinZeroAndOne) {
    auto settings = model->settings();
    settings.padding = GetParam().from;
    model->setSettings(settings);
    model->selectTool(EditorTool::adjust);
    model->handleScroll(GetParam().delta, false);
    EXPECT_DOUBLE_EQ(model->settings().padding, GetParam().to);
}

// 100 units move the padding by 0.15, results are clamped to 0 and 1, NaN and -infinity deltas
// leave it alone, and a NaN padding ends at 0.
INSTANTIATE_TEST_SUITE_P(EditorModel, PaddingScroll,
                         ::testing::Values(PaddingCase{0.5, 100, 0.65}, PaddingCase{0.5, -100, 0.35},
                                           PaddingCase{0.99, 100, 1}, PaddingCase{0.01, -100, 0},
                                           PaddingCase{0.5, 1e300, 1}, PaddingCase{0.5, -1e300, 0},
                                           PaddingCase{0.5, nan, 0.5}, PaddingCase{0.5, -infinity, 0.5},
                                           PaddingCase{nan, 10, 0}));

TEST_F(Scrolling, AScrolledPaddingIsOneUndoStepAndSettlesLater) {
    model->dismissToast();
    // Ten scrolls 50 ms apart fold into one undo step that settles later, with no toast.
    for (int i = 0; i < 10; ++i) {
        model->handleScroll(5, false);
        clock.advance(50ms);
    }
    EXPECT_EQ(model->undoStack().size(), 1u);
    EXPECT_TRUE(model->isSettlePending());
    EXPECT_FALSE(model->toast());
}

TEST_F(Scrolling, SpaceWithTheAngleToolWrapsThroughTheSixPresets) {
    model->selectTool(EditorTool::angle);
    model->chooseAnglePreset(5);
    // Forward from the sixth preset wraps to the first and pins the angle; back from the first
    // wraps to the sixth and names it.
    model->stepWithinTool(false);
    EXPECT_EQ(model->anglePresetIndex(), 0);
    EXPECT_TRUE(model->anglePinned());
    model->stepWithinTool(true);
    EXPECT_EQ(model->anglePresetIndex(), 5);
    EXPECT_EQ(toastText(), "Soft left");
}

TEST_F(Scrolling, SpaceWithTheColourAndFrameToolsStepsTheirChoices) {
    model->selectTool(EditorTool::color);
    model->stepWithinTool(true);
    EXPECT_EQ(backdropID(), "bloom");
    model->selectTool(EditorTool::frame);
    model->stepWithinTool(true);
    // Stepping back from none wraps to glass; forward from glass wraps to none.
    EXPECT_EQ(model->settings().frame, FrameStyle::glass);
    model->stepWithinTool(false);
    EXPECT_EQ(model->settings().frame, FrameStyle::none);
}

class SpaceStepsLooks : public Scrolling,
                        public ::testing::WithParamInterface<std::optional<EditorTool>> {};

TEST_P(SpaceStepsLooks, AndClearsTheTip) {
    model->selectTool(GetParam());
    auto guidance = model->guidance();
    guidance.tip = EditorTip::space;
    model->setGuidance(guidance);
    const auto index = model->lookIndex();
    // With the looks, focus or adjust tool, or none, space moves to the next look and clears the
    // space tip.
    model->stepWithinTool(false);
    EXPECT_EQ(model->lookIndex(), index + 1);
    EXPECT_FALSE(model->guidance().tip);
}

INSTANTIATE_TEST_SUITE_P(EditorModel, SpaceStepsLooks,
                         ::testing::Values(std::optional(EditorTool::look), std::optional(EditorTool::focus),
                                           std::optional(EditorTool::adjust), std::optional<EditorTool>()));

TEST_F(Scrolling, ChoosingTheChosenFrameNamesItButAddsNoUndoStep) {
    const auto steps = model->undoStack().size();
    // Choosing the current frame names it without an undo step, while another frame adds one.
    model->chooseFrame(model->settings().frame);
    EXPECT_EQ(toastText(), "None");
    EXPECT_EQ(model->undoStack().size(), steps);
    model->chooseFrame(FrameStyle::browser);
    EXPECT_EQ(toastText(), "Browser");
    EXPECT_EQ(model->undoStack().size(), steps + 1);
}

}  // namespace
}  // namespace pelmora::testing
