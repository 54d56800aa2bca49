/*
 * Tests editing of the focus area through the model. The fixture loads a shot without a frame and
 * with focus off, then clears the history so that each test counts only its own undo steps. The
 * tests cover the focus switch arming drawing or bringing back an earlier area, levels, drags as
 * one undo step, the settle delay, holding the centre and size within limits, circle sizing, shape
 * choice, clearing, wheel scaling, and when a layout exists.
 */
#include <cmath>
#include <limits>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

class Focus : public EditorModelTest {
protected:
    // A shot on stage without a frame, so the screenshot fills the layout's screen rect.
    void loadPlainShot(int width = 640, int height = 400) {
        loadShot(width, height);
        auto settings = model->settings();
        settings.frame = FrameStyle::none;
        settings.focus = FocusSettings::off();
        model->setSettings(settings);
        // Clears the setup edits so that they are not counted as an undo step.
        model->clearHistory();
    }

    void setFocusValue(const FocusSettings& focus) {
        auto settings = model->settings();
        settings.focus = focus;
        model->setSettings(settings);
        model->clearHistory();
    }

    const FocusSettings& focus() const { return model->settings().focus; }
};

TEST_F(Focus, TheSwitchArmsDrawingBringsBackAnEarlierAreaOrTurnsOff) {
    // placed has an area but strength 0, while on uses the same area at strength 0.9.
    const FocusSettings placed{0, 0.3, 0.3, 0.2, 0.2, FocusSettings::Shape::rectangle};
    const FocusSettings on{0.9, 0.3, 0.3, 0.2, 0.2, FocusSettings::Shape::rectangle};
    struct Case {
        const char* name;
        FocusSettings before;
        bool enable;
        double strength;
        bool armed;
        std::optional<std::string> toast;
    };
    // On with an untouched area arms drawing and leaves strength 0. On with an earlier area
    // restores it at 0.6. Off while on drops strength to 0, keeps the area and toasts "Sharp". x
    // and width never change.
    const Case cases[] = {
        {"on with the untouched area arms drawing", FocusSettings::off(), true, 0, true, std::nullopt},
        {"on with an earlier area brings it back", placed, true, 0.6, false, std::nullopt},
        {"on while on changes nothing", on, true, 0.9, false, std::nullopt},
        {"off while on clears and keeps the area", on, false, 0, false, "Sharp"},
        {"off while off changes nothing", placed, false, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so no armed state or toast carries over.
        makeModel();
        loadPlainShot();
        setFocusValue(c.before);
        // Clears any earlier toast, so only one raised by the switch is seen.
        model->dismissToast();
        model->setFocusEnabled(c.enable);
        EXPECT_EQ(focus().strength, c.strength);
        EXPECT_EQ(focus().x, c.before.x);
        EXPECT_EQ(focus().width, c.before.width);
        EXPECT_EQ(model->isFocusArmed(), c.armed);
        EXPECT_EQ(model->toast() ? std::optional(model->toast()->text) : std::nullopt, c.toast);
    }
}

TEST_F(Focus, ALevelWhileArmedSetsTheStrengthAndStaysArmedUntilAnAreaIsPlaced) {
    loadPlainShot();
    model->setFocusEnabled(true);
    // Strong sets 0.9 while armed, and the model stays armed until setFocusArea places an area.
    model->setFocusLevel(FocusSettings::Level::strong);
    EXPECT_EQ(focus().strength, 0.9);
    EXPECT_TRUE(model->isFocusArmed());
    model->setFocusArea(0.4, 0.6, false);
    EXPECT_FALSE(model->isFocusArmed());
    EXPECT_EQ(focus().strength, 0.9);
}

TEST_F(Focus, TheLevelAlreadySetRecordsNoStepAndRendersNothing) {
    loadPlainShot();
    // The first soft level records one step from the off state. Writing the same level again adds
    // no step and leaves renderGeneration unchanged.
    model->setFocusLevel(FocusSettings::Level::soft);
    EXPECT_EQ(model->undoStack().size(), 1u);
    const auto generation = model->renderGeneration();
    model->setFocusLevel(FocusSettings::Level::soft);
    EXPECT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(model->renderGeneration(), generation);
}

TEST_F(Focus, ADragOfTheAreaIsOneUndoStepHoweverLongItLasts) {
    struct Case {
        const char* name;
        std::function<void(EditorModel&, double)> drag;   // one change, live or not
    };
    const Case cases[] = {
        {"moving", [](EditorModel& m, double t) { m.setFocusArea(0.2 + t, 0.3, t < 0.5); }},
        {"drawing",
         [](EditorModel& m, double t) {
             // Live for t below 0.5, so the last change, at t = 0.5, is the non-live end of the
             // drag.
             m.setFocus({0.6, 0.4, 0.4, 0.1 + t / 2, 0.2, FocusSettings::Shape::rectangle}, t < 0.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeModel();
        loadPlainShot();
        const auto before = focus();
        // Without the held gesture, four changes 2 s apart would make four steps.
        model->beginGesture();
        for (double t : {0.1, 0.2, 0.3, 0.5}) {
            c.drag(*model, t);
            clock.advance(2s);   // far apart: only the held gesture keeps them together
        }
        model->endGesture();
        EXPECT_EQ(model->undoStack().size(), 1u);
        EXPECT_FALSE(model->isGestureHeld());
        model->undo();
        EXPECT_EQ(focus(), before);
    }
}

TEST_F(Focus, LiveChangesPreviewAfterTheSettleDelayAndTheEndAtOnce) {
    loadPlainShot();
    model->setFocusArea(0.3, 0.3, true);
    // A live change waits for the settle delay, while the non-live one below renders at once and
    // leaves nothing pending.
    EXPECT_TRUE(model->isSettlePending());
    finishAllRenders();
    model->setFocusArea(0.35, 0.3, false);
    EXPECT_FALSE(model->isSettlePending());
}

TEST_F(Focus, TheCentreIsHeldOnTheShotHoweverFarItIsDragged) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        double storedX, storedY;
    };
    const Case cases[] = {
        {1.3, 0.5, 1, 0.5}, {-4, 25, 0, 1}, {nan, 0.2, 0, 0.2}, {0.7, inf, 0.7, 0}, {-inf, 1e300, 0, 1},
    };
    loadPlainShot();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        model->setFocusArea(c.x, c.y, false);
        EXPECT_EQ(focus().x, c.storedX);
        EXPECT_EQ(focus().y, c.storedY);
        // Placing an area while focus is off turns it on at 0.6.
        EXPECT_EQ(focus().strength, 0.6);
        // NaN never equals itself, so this comparison fails if any stored value is NaN.
        EXPECT_EQ(model->settings(), model->settings());   // nothing stored that is not a number
    }
}

TEST_F(Focus, AnAreaGivenOffTheShotIsStoredWithinTheLimitsOfARender) {
    loadPlainShot();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    model->setFocus({nan, -3, 40, 9, nan, FocusSettings::Shape::rectangle}, false);
    // NaN strength becomes 0.6, x = -3 becomes 0, y = 40 becomes 1, width 9 becomes 1, and NaN
    // height becomes 0.08.
    EXPECT_EQ(focus(), (FocusSettings{0.6, 0, 1, 1, 0.08, FocusSettings::Shape::rectangle}));
}

TEST_F(Focus, ACircleIsRoundOnScreenAndNoLargerThanTheShot) {
    // A 1600 by 1000 shot with no frame fills a screen rect of the same size, so fractions turn
    // into pixels directly.
    loadPlainShot(1600, 1000);
    const auto layout = model->currentLayout();
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->screenRect.width(), 1600);
    ASSERT_EQ(layout->screenRect.height(), 1000);
    struct Case {
        double width, height;
        double storedWidth, storedHeight;
    };
    const Case cases[] = {
        {0.5, 0.4, 0.5, 0.8},      // 800 pixels both ways, as large as the larger side
        {0.1, 0.6, 0.375, 0.6},    // 600 pixels
        {0.9, 0.9, 0.625, 1},      // held to the shorter side of the shot
    };
    // Both sides take the larger pixel size, held to the shorter side of the shot. For example,
    // 0.9 × 1600 = 1440 is held to 1000 pixels, which gives 0.625 and 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        model->setFocus({0.6, 0.5, 0.5, c.width, c.height, FocusSettings::Shape::circle}, false);
        EXPECT_DOUBLE_EQ(focus().width, c.storedWidth);
        EXPECT_DOUBLE_EQ(focus().height, c.storedHeight);
    }
}

TEST_F(Focus, ChoosingAShapeWhileOffTurnsFocusOnAndTheSameShapeDoesNothing) {
    loadPlainShot();
    // The shape already set, while off, does nothing. A new shape turns focus on at 0.6 as a
    // single undo step.
    model->setFocusShape(FocusSettings::Shape::rectangle);
    EXPECT_EQ(focus().strength, 0);
    model->setFocusShape(FocusSettings::Shape::circle);
    EXPECT_EQ(focus().shape, FocusSettings::Shape::circle);
    EXPECT_EQ(focus().strength, 0.6);
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(Focus, ClearingKeepsTheAreaAndIsAnUndoStepOfItsOwn) {
    loadPlainShot();
    model->setFocus({0.9, 0.3, 0.3, 0.2, 0.2, FocusSettings::Shape::rectangle}, false);
    // Clearing sets strength 0 but keeps the area. Undo restores 0.9, redo clears again, and
    // enabling brings the area back at 0.6.
    model->clearFocus();
    EXPECT_EQ(focus().strength, 0);
    EXPECT_EQ(focus().x, 0.3);
    EXPECT_EQ(model->toast()->text, "Sharp");
    model->undo();
    EXPECT_EQ(focus().strength, 0.9);
    model->redo();
    model->setFocusEnabled(true);
    EXPECT_EQ(focus().strength, 0.6);
    EXPECT_EQ(focus().x, 0.3);
}

TEST_F(Focus, ScrollingResizesTheAreaAndAStepAtALimitDoesNothing) {
    loadPlainShot();
    setFocusValue({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    // A factor of exp(0.2), about 1.22, widens the area as a live change that waits for the settle
    // delay.
    model->scaleFocus(std::exp(0.01 * 20));
    EXPECT_GT(focus().width, 0.5);
    EXPECT_TRUE(model->isSettlePending());
    EXPECT_EQ(model->undoStack().size(), 1u);
    model->scaleFocus(std::exp(0.01 * 20));   // within half a second: the same step
    EXPECT_EQ(model->undoStack().size(), 1u);
    finishAllRenders();

    // 100 pushes the longer side to 1. The clock is then moved 1 s, so any further change would
    // have to open a new step.
    model->scaleFocus(100);   // the longer side reaches 1
    const auto atLimit = focus();
    const auto steps = model->undoStack().size();
    const auto generation = model->renderGeneration();
    clock.advance(1s);
    // At the limit, growing by 2 does nothing, and NaN, -1 and 0 are refused. None of them records
    // a step or starts a render.
    for (double factor : {2.0, std::numeric_limits<double>::quiet_NaN(), -1.0, 0.0}) {
        model->scaleFocus(factor);
    }
    EXPECT_EQ(focus(), atLimit);
    EXPECT_EQ(model->undoStack().size(), steps);
    EXPECT_EQ(model->renderGeneration(), generation);
}

TEST_F(Focus, TheWheelWithTheFocusToolScalesTheAreaAndMomentumCounts) {
    loadPlainShot();
    setFocusValue({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    model->selectTool(EditorTool::focus);
    const double padding = model->settings().padding;
    // With the focus tool chosen, the wheel scales the area by exp(0.01 × delta) instead of
    // changing the padding. Momentum scrolls count too, so -20 brings the width back to 0.5.
    model->handleScroll(20, false);
    EXPECT_NEAR(focus().width, 0.5 * std::exp(0.2), 1e-9);
    model->handleScroll(-20, true);
    EXPECT_NEAR(focus().width, 0.5, 1e-9);
    EXPECT_EQ(model->settings().padding, padding);
}

TEST_F(Focus, ThereIsNoLayoutWithoutAShot) {
    // A layout exists only while a shot is on stage.
    EXPECT_FALSE(model->currentLayout());
    loadPlainShot();
    EXPECT_TRUE(model->currentLayout());
    model->clear();
    EXPECT_FALSE(model->currentLayout());
}

}  // namespace
}  // namespace pelmora::testing
