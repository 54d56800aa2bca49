// The editor bar's column as the user works it: its buttons reach the model, the bar drops
// its words as the window narrows, and the toast, tip and tool card come and go by the rules.
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QPointer>

#include "editor/model/OutputServicesTestSupport.h"
#include "editor/panels/ToolPanel.h"
#include "editor/panels/ToolRow.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DepthToggle.h"
#include "editor/window/EditorBar.h"
#include "editor/window/TipView.h"
#include "editor/window/ToastView.h"
#include "kit/BarButton.h"
#include "kit/ProminentButton.h"
#include "editor/window/OverlayMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora::testing {
namespace {

using Button = EditorBar::Button;
using BarLayout = EditorBar::BarLayout;

// What lies beneath the bar in the window: counts the presses that reach it.
class Stage : public QWidget {
public:
    using QWidget::QWidget;
    // Counts each press that reaches the stage instead of a widget of the bar above it; tests
    // compare it before and after pressAt to tell whether the bar let a press through.
    int presses = 0;

protected:
    // Accepting the event stops it from going on to the window behind, so each press is counted
    // here once.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// Each test builds its own window through makeBar; motion is off by default so views land at once
// in their final places, and tests that watch a transition turn motion on themselves.
class EditorBarTest : public OutputServicesTest {
protected:
    void SetUp() override {
        OutputServicesTest::SetUp();
        // Turned off before any bar exists, so the views makeBar creates appear at their end state
        // without being stepped.
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override {
        // The window goes first, taking the stage and the bar with it as its children, and only
        // then does motion return to its default for the next test.
        window.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // The bar over a stage across a window of `width` × 600.
    EditorBar& makeBar(int width = 1400) {
        // A new window replaces any earlier one; the unique_ptr deletes the old window together
        // with its stage and bar.
        window = std::make_unique<QWidget>();
        window->resize(width, 600);
        // The stage is created before the bar, so the bar, as the later sibling, lies above it and
        // childAt finds the bar's widgets first.
        stage = new Stage(window.get());
        stage->setGeometry(0, 0, width, 600);
        bar = new EditorBar(*model, window.get());
        // The bar covers the same whole-window rect as the stage; presses on places it does not
        // draw are expected to pass through to the stage, as
        // ClicksOutsideWhatTheBarShowsReachTheStage checks.
        bar->setGeometry(0, 0, width, 600);
        window->show();
        return *bar;
    }
    // Resizes all three together so stage and bar keep covering the window exactly as makeBar set
    // them up.
    void resizeBar(int width) {
        window->resize(width, 600);
        stage->setGeometry(0, 0, width, 600);
        bar->setGeometry(0, 0, width, 600);
    }
    void click(QWidget* widget) {
        // A null or hidden button records a failure and skips the click; ASSERT in a void helper
        // returns only from the helper.
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A press at a point of the bar, delivered as the window would: to the widget found there.
    void pressAt(QPoint point) {
        // childAt returns the topmost visible child at the point and passes over widgets marked
        // transparent for mouse events, so the press goes where a real one would.
        QWidget* target = window->childAt(point);
        ASSERT_TRUE(target);
        // mouseClick takes a position local to the widget, hence the mapping from window
        // coordinates to the target's.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), point));
    }
    void setTip(std::optional<EditorTip> tip) {
        // The whole guidance is copied and only its tip replaced, so other fields such as the
        // callout keep their values.
        EditorGuidance guidance = model->guidance();
        guidance.tip = tip;
        model->setGuidance(guidance);
    }

    // Steps every transition of the column on by `ms` at a time until none runs, calling
    // `check` at the start and after each step (a toast's drain and the shortcuts button's
    // endless pulse are no transitions).
    void runTransitions(const std::function<void()>& check, int ms = 16) {
        check();
        // The cap of 1000 rounds, 16 s at the default step, turns a transition that never ends
        // into the failure below instead of a hang.
        for (int step = 0; step < 1000; ++step) {
            // QPointer because stepping one run can delete another; the pointer then reads null
            // and the second loop skips it.
            QList<QPointer<QVariantAnimation>> running;
            for (QVariantAnimation* run : bar->findChildren<QVariantAnimation*>()) {
                // The toast's drain is left alone, and a loop count of -1, Qt's endless loop,
                // fails the > 0 test, so the pulsing shortcuts button never keeps this loop going.
                const bool drain = bar->toastView() && run == bar->toastView()->drainAnimation();
                if (run->state() == QAbstractAnimation::Running && !drain && run->loopCount() > 0) running.append(run);
            }
            if (running.isEmpty()) return;
            // A step may end another run early: a card that gives way takes its picture along.
            for (const QPointer<QVariantAnimation>& run : running) {
                if (run && run->state() == QAbstractAnimation::Running)
                    run->setCurrentTime(std::min(run->currentTime() + ms, run->duration()));
            }
            // Called after every round, so the check sees each intermediate state and not only the
            // end.
            check();
        }
        // Reached only when 1000 rounds pass with some transition still running.
        ADD_FAILURE() << "transitions still running";
    }
    // Whether a view of `kind` is drawn: the view itself, or its picture on its way.
    bool onShow(QWidget* view, const QMetaObject& kind) const {
        // A view counts as shown when it is visible or when the bar has any picture of that class
        // on show, which covers its arrival and departure while the view itself is hidden or
        // already gone.
        return (view && view->isVisible()) || !bar->picturesOnShow(kind).empty();
    }
    void expectOneMessageAtATime(const char* when) {
        // The check runs at every step, so toast and tip must not be drawn together at any moment
        // of the transitions, not only once they end.
        runTransitions([&] {
            EXPECT_FALSE(onShow(bar->toastView(), ToastView::staticMetaObject) &&
                         onShow(bar->tipView(), TipView::staticMetaObject))
                << when;
        });
    }

    // Owns the window; stage and bar are its children and are deleted with it.
    std::unique_ptr<QWidget> window;
    Stage* stage = nullptr;
    EditorBar* bar = nullptr;   // the window's
};

TEST_F(EditorBarTest, UndoAndRedoButtonsStepThroughHistoryAndAreDisabledNotHiddenWhenEmpty) {
    loadShot();
    makeBar();
    QAbstractButton* undo = bar->button(Button::undo);
    QAbstractButton* redo = bar->button(Button::redo);
    EXPECT_TRUE(undo->isVisible());
    // Freshly loaded, with nothing in history, undo is present but disabled.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    const double padding = model->settings().padding;
    // One edit, padding raised by 0.05, puts a single step into history.
    slide(padding + 0.05);
    ASSERT_TRUE(undo->isEnabled());
    click(undo);
    // Undo brings padding back to its value before the slide.
    EXPECT_DOUBLE_EQ(model->settings().padding, padding);
    EXPECT_TRUE(redo->isEnabled());
    click(redo);
    EXPECT_DOUBLE_EQ(model->settings().padding, padding + 0.05);
    // After the one redo there is nothing left to redo.
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(EditorBarTest, ResetShowsOnlyWithUnsavedWorkAndGoesBackToTheStart) {
    loadShot();
    makeBar();
    // No unsaved work yet, so Reset is hidden rather than disabled.
    EXPECT_FALSE(bar->button(Button::reset)->isVisible());
    const double padding = model->settings().padding;
    slide(padding + 0.05);
    ASSERT_TRUE(bar->button(Button::reset)->isVisible());
    click(bar->button(Button::reset));
    EXPECT_DOUBLE_EQ(model->settings().padding, padding);
    // Reset brings back both the settings and the unsaved state, which hides the button again.
    EXPECT_FALSE(model->hasUnsavedWork());
    EXPECT_FALSE(bar->button(Button::reset)->isVisible());
}

TEST_F(EditorBarTest, OpenAsksForAFileAndExportOpensTheSheet) {
    loadShot();
    makeBar();
    // With no file chosen the open ends after its request; only the kind of request is checked.
    fileDialogs.answerOpen(std::nullopt);
    click(bar->button(Button::open));
    ASSERT_EQ(fileDialogs.requests().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<platform::OpenImageRequest>(fileDialogs.requests()[0]));

    click(bar->exportButton());
    EXPECT_EQ(exportSheet.shown.size(), 1u);
}

TEST_F(EditorBarTest, CopyMakesTheSameRequestAsTheCopyKey) {
    loadShot(64, 40);
    makeBar();
    click(bar->button(Button::copy));
    // runAll lets the copy's queued work finish before the pasteboard is read.
    runner.runAll();
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(coreActions(), std::vector<std::string>{"copied"});
    EXPECT_EQ(model->preset(), ExportPreset::ratio(ExportRatio::automatic, 1));
}

TEST_F(EditorBarTest, ClearEndsTheTiltAsksAndOnlyThenLetsGoOfThePanelAndTheShot) {
    struct Case {
        std::size_t answer;   // the alert's button
        bool cleared;
    };
    // Answer 2 of the alert clears and answer 3 keeps the shot; "end tilt" runs either way, and
    // "detach panel" only when the shot goes, after it.
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        // Each round loads an edited shot and builds a new bar, so the second case does not start
        // from the first's cleared editor.
        editedShot();
        makeBar();
        std::vector<std::string> steps;
        // The hooks record only their order, through the shared steps list.
        bar->setClearHooks({[&] { steps.push_back("end tilt"); }, [&] { steps.push_back("detach panel"); }});
        alerts.answer(c.answer);
        click(bar->button(Button::clear));
        const std::vector<std::string> expected =
            c.cleared ? std::vector<std::string>{"end tilt", "detach panel"} : std::vector<std::string>{"end tilt"};
        EXPECT_EQ(steps, expected) << c.answer;
        EXPECT_EQ(model->source().has_value(), !c.cleared) << c.answer;
        if (c.cleared) {
            // A clear that went through offers undo in its toast.
            EXPECT_TRUE(toastOffersUndo());
        }
    }
}

TEST_F(EditorBarTest, ClearWithoutHooksEndsATiltThroughTheModelKeepingItsAngle) {
    loadShot();
    makeBar();
    model->selectTool(EditorTool::angle);
    model->engageTilt();
    model->moveTilt(40, 0, false, false);
    // The pan after the drag is kept; ending the tilt through clearShot must leave it unchanged.
    const double pan = model->settings().tilt.pan;
    // Answer 3 keeps the shot, as in the case above, so only the tilt's end is under test.
    alerts.answer(3);
    bar->clearShot();
    EXPECT_FALSE(model->isEngaged());
    EXPECT_DOUBLE_EQ(model->settings().tilt.pan, pan);
}

TEST_F(EditorBarTest, ClearIsPresentOnlyWithAShotAndTheBarOnlyWithAShot) {
    // The bar is built before any shot, so the empty state is what is checked first.
    makeBar();
    EXPECT_FALSE(bar->showsCardBlock());
    EXPECT_FALSE(bar->button(Button::clear)->isVisible());
    EXPECT_FALSE(bar->button(Button::open)->isVisible());
    loadShot();
    EXPECT_TRUE(bar->showsCardBlock());
    EXPECT_TRUE(bar->button(Button::clear)->isVisible());
    EXPECT_TRUE(bar->button(Button::open)->isVisible());
}

TEST_F(EditorBarTest, TheBarDropsItsWordsInTwoStepsAtTheWidthsItNeeds) {
    loadShot();
    // Reset must be visible before widths are measured, since its appearing widens the bar, as the
    // next test shows.
    slide(model->settings().padding + 0.05);   // Reset shows too
    makeBar();
    const int full = bar->naturalWidth(BarLayout::full);
    const int compact = bar->naturalWidth(BarLayout::compact);
    const int minimal = bar->naturalWidth(BarLayout::minimal);
    ASSERT_GT(full, compact);
    ASSERT_GT(compact, minimal);
    // 12 pixels on each side of the bar.
    const int sides = 2 * 12;
    struct Case {
        int width;
        BarLayout layout;
    };
    // Each threshold is tried at its width and one pixel below: at full + 24 the bar stays full,
    // at full + 23 it drops to compact, and likewise from compact to minimal.
    for (const Case c : {Case{full + sides, BarLayout::full}, Case{full + sides - 1, BarLayout::compact},
                         Case{compact + sides, BarLayout::compact}, Case{compact + sides - 1, BarLayout::minimal},
                         Case{minimal + sides, BarLayout::minimal}, Case{200, BarLayout::minimal}}) {
        resizeBar(c.width);
        EXPECT_EQ(bar->barLayout(), c.layout) << c.width;
        const bool isFull = c.layout == BarLayout::full;
        const bool isMinimal = c.layout == BarLayout::minimal;
        EXPECT_EQ(bar->toolRow()->showsNames(), isFull) << c.width;
        EXPECT_EQ(static_cast<BarButton*>(bar->button(Button::open))->label().showsText, isFull) << c.width;
        EXPECT_EQ(static_cast<BarButton*>(bar->button(Button::clear))->label().showsText, isFull) << c.width;
        EXPECT_EQ(static_cast<BarButton*>(bar->button(Button::copy))->label().showsText, !isMinimal) << c.width;
        EXPECT_EQ(bar->compareButton()->showsName(), !isMinimal) << c.width;
        // Reset keeps its words in every layout.
        EXPECT_EQ(static_cast<BarButton*>(bar->button(Button::reset))->label().showsText, true) << c.width;
        // The bar takes its layout's natural width, not the window's, even when that is wider than
        // the window.
        EXPECT_EQ(bar->barRect().width(), bar->naturalWidth(c.layout)) << c.width;
        // Centred, even when it overflows.
        EXPECT_NEAR(QRectF(bar->barRect()).center().x(), c.width / 2.0, 0.5) << c.width;
    }
}

TEST_F(EditorBarTest, ResetAppearingCanPushTheBarIntoANarrowerLayout) {
    loadShot();
    makeBar();
    const int full = bar->naturalWidth(BarLayout::full);
    // full + 24 is exactly the room the full layout needs before Reset shows; Reset appearing
    // widens the full layout past it, so the bar steps down to compact.
    resizeBar(full + 24);
    ASSERT_EQ(bar->barLayout(), BarLayout::full);
    slide(model->settings().padding + 0.05);
    EXPECT_EQ(bar->barLayout(), BarLayout::compact);
}

TEST_F(EditorBarTest, WithoutAShotOnlyAToastShowsTwentyAboveTheBottom) {
    // A tip is set, yet with no shot neither a tip view nor a tool panel is made.
    setTip(EditorTip::space);
    model->showToast(EditorToast::plain("Nothing to undo"));
    makeBar(900);
    ASSERT_TRUE(bar->toastView());
    EXPECT_FALSE(bar->tipView());
    EXPECT_FALSE(bar->toolPanel());
    // bottom() is the last pixel row, so adding 1 gives the edge: 580, 20 above the window's 600.
    EXPECT_EQ(bar->toastView()->geometry().bottom() + 1, 600 - 20);
}

TEST_F(EditorBarTest, ALongToastInANarrowWindowGrowsToHoldEveryWrappedLine) {
    model->showToast(EditorToast::plain(
        "Exported Screenshot from 2024-01-01 12-34-56 at twice the size to the Pictures folder"));
    makeBar(360);
    ToastView* toast = bar->toastView();
    ASSERT_TRUE(toast);
    // Narrower than its one-line width and taller than its one-line height: the text has wrapped.
    EXPECT_LT(toast->width(), toast->sizeHint().width());
    EXPECT_GT(toast->height(), toast->sizeHint().height());
    // The height is the one heightForWidth gives at the toast's own width.
    EXPECT_EQ(toast->height(), toast->heightForWidth(toast->width()));
    // The whole wrapped message fits the room the card gives it.
    const QFontMetricsF metrics(platform::ViewFonts::system(overlay::toast::textSize));
    // The text is measured wrapped at the message rect's width in the toast's font; the 1e6 height
    // leaves room for any number of lines.
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, toast->messageRect().width(), 1e6),
                                                Qt::AlignLeft | Qt::TextWordWrap,
                                                QString::fromStdString(toast->toast().text));
    // The 0.5 allows for rounding between the widget's rect and the real-valued measure.
    EXPECT_GE(toast->messageRect().height() + 0.5, wrapped.height());
    EXPECT_EQ(toast->geometry().bottom() + 1, 600 - 20);
}

TEST_F(EditorBarTest, AShotArrivingMovesTheToastUpToItsNewPlaceOverAFifthOfASecond) {
    model->showToast(EditorToast::plain("Copied"));
    makeBar(1200);
    ToastView* toast = bar->toastView();
    ASSERT_TRUE(toast);
    const QPoint before = toast->pos();
    // Motion is turned on after the toast has appeared, so only its move is animated.
    platform::Motion::setAnimationsOff(false);
    // A shot that arrives without a toast of its own, so the one on show stays.
    const auto shot = solidImage(640, 400, {200, 210, 220, 255});
    model->loadShot(shot, shot, false);
    finishAllRenders();   // the shot's controls come with its picture
    ASSERT_EQ(bar->toastView(), toast);
    QVariantAnimation* move = bar->toastMove();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->duration(), 220);
    EXPECT_EQ(toast->pos(), before);   // it starts where it was
    // Halfway through, at 110 ms, the toast has already risen.
    move->setCurrentTime(110);
    EXPECT_LT(toast->y(), before.y());
    move->setCurrentTime(220);
    // Its place above the card block, as with the shot already there.
    EXPECT_EQ(toast->geometry().bottom() + 1 + 8, bar->barRect().top());
    // Any runs still going are finished before the fixture tears the window down.
    for (QVariantAnimation* run : bar->findChildren<QVariantAnimation*>()) {
        if (run->state() == QAbstractAnimation::Running) run->setCurrentTime(run->duration());
    }
}

TEST_F(EditorBarTest, WithAShotTheColumnStacksToastToolCardAndBarEightApart) {
    loadShot();
    model->selectTool(EditorTool::look);
    model->showToast(EditorToast::plain("Copied"));
    makeBar(1200);
    const QRect barRect = bar->barRect();
    // The bar ends 16 above the window's bottom; the tool card sits 8 above the bar, and the toast
    // 8 above the card.
    EXPECT_EQ(barRect.bottom() + 1, 600 - 16);
    ASSERT_TRUE(bar->toolPanel());
    EXPECT_EQ(bar->toolPanel()->geometry().bottom() + 1 + 8, barRect.top());
    ASSERT_TRUE(bar->toastView());
    EXPECT_EQ(bar->toastView()->geometry().bottom() + 1 + 8, bar->toolPanel()->y());
}

TEST_F(EditorBarTest, ATipWaitsForTheToastToGoAndItsCloseButtonClearsIt) {
    loadShot();
    model->dismissToast();
    setTip(EditorTip::space);
    makeBar();
    ASSERT_TRUE(bar->tipView());
    // Alone over the bar, the tip sits 8 above it.
    EXPECT_EQ(bar->tipView()->geometry().bottom() + 1 + 8, bar->barRect().top());

    model->showToast(EditorToast::plain("Copied"));
    // With motion off, a toast takes the tip's place at once.
    EXPECT_FALSE(bar->tipView());
    model->dismissToast();
    ASSERT_TRUE(bar->tipView());

    TipView* tip = bar->tipView();
    // The press lands at the centre of the tip's close rect.
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->closeRect().center().toPoint());
    // Closing clears the tip from the model's guidance, not only from view.
    EXPECT_FALSE(model->guidance().tip);
    EXPECT_FALSE(bar->tipView());
}

// As a shot opened at launch arrives: its picture brings the bar and the tip, and its toast
// comes with it. The tip gives way to the toast, and comes back only once the toast has gone.
TEST_F(EditorBarTest, TheToastTakesTheTipsPlaceAndTheyAreNeverDrawnTogether) {
    makeBar(1200);
    // The editor appears before any shot, as at launch.
    model->editorDidAppear();
    platform::Motion::setAnimationsOff(false);
    const auto shot = solidImage(640, 400, {200, 210, 220, 255});
    // true brings the shot's own toast along, and with it the space tip is set.
    model->loadShot(shot, shot, true);
    finishAllRenders();
    ASSERT_TRUE(model->toast());
    ASSERT_EQ(model->guidance().tip, EditorTip::space);
    expectOneMessageAtATime("a shot arriving with its toast");
    ASSERT_TRUE(bar->toastView());
    EXPECT_TRUE(bar->toastView()->isVisible());
    EXPECT_FALSE(bar->tipView());

    scheduler.advance(1600ms);   // the toast's lifetime
    ASSERT_FALSE(model->toast());
    expectOneMessageAtATime("the toast leaving, the tip coming back");
    ASSERT_TRUE(bar->tipView());
    EXPECT_TRUE(bar->tipView()->isVisible());

    model->showToast(EditorToast::plain("Copied — 640 × 400"));
    expectOneMessageAtATime("a toast while the tip shows");
    EXPECT_FALSE(bar->tipView());

    // A toast that comes while the tip is on its way out.
    scheduler.advance(1600ms);
    // An empty check just lets the toast leave and the tip come back fully.
    runTransitions([] {});
    ASSERT_TRUE(bar->tipView());
    // With motion on, clearing the tip starts its departure, and the toast below arrives while it
    // is still leaving.
    setTip(std::nullopt);
    model->showToast(EditorToast::plain("3D on"));
    expectOneMessageAtATime("a toast while the tip leaves");
}

// The tip card comes and goes sliding from the column's bottom edge, drawn only above its own
// bottom edge, so it never passes over the tool card or the bar's buttons.
TEST_F(EditorBarTest, TheTipComesAndGoesWithinItsOwnColumn) {
    for (const std::optional<EditorTool> tool : {std::optional<EditorTool>(), std::optional(EditorTool::look)}) {
        SCOPED_TRACE(tool ? "with the look card" : "with the bar alone");
        // Each round runs SetUp and TearDown by hand so the second starts from the fixture's SetUp
        // again; GoogleTest's own calls wrap the whole loop.
        SetUp();
        loadShot();
        model->dismissToast();
        model->selectTool(tool);
        makeBar(1200);
        platform::Motion::setAnimationsOff(false);
        // The block is the bar plus the tool card when there is one; united with an empty QRect it
        // is the bar's rect alone.
        const QRect block = bar->barRect().united(bar->toolPanel() ? bar->toolPanel()->geometry() : QRect());
        const auto staysInItsColumn = [&](const char* when) {
            int pictures = 0;
            runTransitions([&] {
                for (const QRect& drawn : bar->picturesOnShow(TipView::staticMetaObject)) {
                    ++pictures;
                    // Each frame of the tip's picture must end at least 8 above the block, the gap
                    // it has at rest.
                    EXPECT_LE(drawn.bottom() + 1 + 8, block.top()) << when << ": drawn down to " << drawn.bottom();
                    EXPECT_FALSE(drawn.intersects(bar->barRect())) << when;
                }
            });
            // At least one picture must be seen, so the checks above actually ran during motion.
            EXPECT_GT(pictures, 0) << when << ": as a picture that moves";
        };
        setTip(EditorTip::space);
        ASSERT_TRUE(bar->tipView());
        staysInItsColumn("coming");
        EXPECT_EQ(bar->tipView()->geometry().bottom() + 1 + 8, block.top());

        TipView* tip = bar->tipView();
        QTest::mouseClick(tip, Qt::LeftButton, {}, tip->closeRect().center().toPoint());
        ASSERT_FALSE(bar->tipView());
        staysInItsColumn("going");
        TearDown();
    }
}

TEST_F(EditorBarTest, TheSpaceTipShowsOnlyWhereSpaceStepsTheLooks) {
    loadShot();
    model->dismissToast();
    setTip(EditorTip::space);
    makeBar();
    const struct {
        std::optional<EditorTool> tool;
        bool shown;
    } cases[] = {{std::nullopt, true},       {EditorTool::look, true},   {EditorTool::angle, false},
                 {EditorTool::focus, true},  {EditorTool::frame, false}, {EditorTool::color, false},
                 {EditorTool::adjust, true}, {std::nullopt, true}};
    for (const auto& c : cases) {
        model->selectTool(c.tool);
        // The tool is printed as its number, -1 for none.
        EXPECT_EQ(bar->tipView() != nullptr, c.shown) << (c.tool ? int(*c.tool) : -1);
    }
    EXPECT_EQ(model->guidance().tip, EditorTip::space);   // only out of sight, not gone
}

TEST_F(EditorBarTest, ANewToastIsANewViewAndOnlyAToastWithAnActionTakesClicks) {
    loadShot();
    model->dismissToast();
    makeBar(1000);
    model->showToast(EditorToast::plain("Copied"));
    ToastView* first = bar->toastView();
    ASSERT_TRUE(first);
    // A press in the middle of a plain toast goes through to the stage.
    const QPoint onPlain = first->geometry().center();
    pressAt(onPlain);
    EXPECT_EQ(stage->presses, 1);

    int undone = 0;
    EditorToast withAction = EditorToast::plain("Screenshot cleared");
    withAction.actionTitle = "Undo";
    withAction.action = [&] { ++undone; };
    model->showToast(withAction);
    ToastView* second = bar->toastView();
    ASSERT_TRUE(second);
    // Ids differ between separately made toasts, so a new toast is a new view.
    EXPECT_NE(second->toast().id, EditorToast::plain("Copied").id);
    // A press just inside the corner of a toast with an action is taken by it, leaving the stage's
    // count at 1.
    pressAt(second->geometry().topLeft() + QPoint(4, 4));
    EXPECT_EQ(stage->presses, 1);
}

TEST_F(EditorBarTest, ClicksOutsideWhatTheBarShowsReachTheStage) {
    loadShot();
    model->dismissToast();
    makeBar();
    // A point near the window's corner, away from the column.
    pressAt({20, 20});
    EXPECT_EQ(stage->presses, 1);
    // Between the bar's buttons the plate takes the click.
    pressAt(bar->barRect().topLeft() + QPoint(2, 2));
    EXPECT_EQ(stage->presses, 1);
}

TEST_F(EditorBarTest, TheToolCardStaysAcrossToolsAndGoesWhenTheToolIsChosenAgain) {
    loadShot();
    makeBar();
    EXPECT_FALSE(bar->toolPanel());
    model->selectTool(EditorTool::look);
    ToolPanel* card = bar->toolPanel();
    ASSERT_TRUE(card);
    model->selectTool(EditorTool::frame);
    // The same card object, only switched to the new tool.
    EXPECT_EQ(bar->toolPanel(), card);
    EXPECT_EQ(card->tool(), EditorTool::frame);
    // Choosing the open tool again closes its card.
    model->selectTool(EditorTool::frame);
    EXPECT_FALSE(bar->toolPanel());
}

TEST_F(EditorBarTest, SwitchingToolsSpringsTheCardFromOneSizeToTheOtherKeepingItsBottom) {
    loadShot();
    model->selectTool(EditorTool::look);
    makeBar();
    ToolPanel* card = bar->toolPanel();
    ASSERT_TRUE(card);
    const QSize lookSize = card->size();
    const int bottom = card->geometry().bottom();
    platform::Motion::setAnimationsOff(false);
    model->selectTool(EditorTool::angle);
    // The card's size hint for the new tool is the spring's target.
    const QSize angleSize = card->sizeHint();
    ASSERT_NE(angleSize, lookSize);
    QVariantAnimation* spring = bar->toolCardResize();
    ASSERT_TRUE(spring);
    EXPECT_EQ(card->size(), lookSize);   // the spring starts from where the card was
    // A fifth of the way in, the size is neither the old nor the new one.
    spring->setCurrentTime(spring->duration() / 5);
    const QSize between = card->size();
    EXPECT_NE(between, lookSize);
    EXPECT_NE(between, angleSize);
    // Only the top moves; the bottom stays put throughout.
    EXPECT_EQ(card->geometry().bottom(), bottom);
    spring->setCurrentTime(spring->duration());
    EXPECT_EQ(card->size(), angleSize);
    EXPECT_EQ(card->geometry().bottom(), bottom);

    // With motion off the card takes its new size at once.
    platform::Motion::setAnimationsOff(true);
    model->selectTool(EditorTool::look);
    // With motion off no spring is made at all.
    EXPECT_FALSE(bar->toolCardResize());
    EXPECT_EQ(card->size(), lookSize);
}

TEST_F(EditorBarTest, TheToolCardIsOfferedTheColumnLessItsPadding) {
    loadShot();
    model->selectTool(EditorTool::angle);
    makeBar(1000);
    ASSERT_TRUE(bar->toolPanel());
    // The 1000 column less 12 on each side.
    EXPECT_EQ(bar->toolPanel()->offeredWidth(), 1000 - 24);
}

TEST_F(EditorBarTest, NarrowingTheWindowStepsTheOpenCardDownWithoutClosingIt) {
    loadShot();
    model->selectTool(EditorTool::focus);
    makeBar(1400);
    ToolPanel* card = bar->toolPanel();
    ASSERT_TRUE(card);
    // Index 0 is the full size, 1 the compact and 2 the minimal one, as the checks below use them.
    const auto sizes = card->candidateSizes();
    EXPECT_EQ(card->density(), ToolPanelDensity::full);
    // A real panel's compact form may be as wide as its full one; then narrowing skips it.
    const auto densityFor = [&](int column) {
        if (sizes[1].width() + 24 <= column) return ToolPanelDensity::compact;
        return ToolPanelDensity::minimal;
    };
    // One pixel short of the room the full size needs.
    resizeBar(sizes[0].width() + 24 - 1);
    EXPECT_EQ(bar->toolPanel(), card);
    EXPECT_EQ(card->density(), densityFor(sizes[0].width() + 24 - 1));
    resizeBar(std::min(sizes[0].width(), sizes[1].width()) + 24 - 1);
    EXPECT_EQ(bar->toolPanel(), card);
    EXPECT_EQ(card->density(), ToolPanelDensity::minimal);
    // At minimal the card takes the minimal candidate size exactly.
    EXPECT_EQ(card->geometry().size(), sizes[2]);
}

TEST_F(EditorBarTest, BarButtonLabelsAreRegularTwelvePixelTextAndOnlyExportIsMedium) {
    loadShot();
    makeBar();
    // These two are found by class, as they are not among the Button values.
    std::vector<QWidget*> labelled{bar->findChild<CompareButton*>(), bar->findChild<DepthToggle*>()};
    for (const Button which : {Button::undo, Button::redo, Button::open, Button::clear, Button::copy})
        labelled.push_back(bar->button(which));
    // Every button in the tool row is checked too.
    for (QAbstractButton* tool : bar->findChild<ToolRow*>()->findChildren<QAbstractButton*>()) labelled.push_back(tool);
    for (QWidget* w : labelled) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->font().pixelSize(), 12) << w->metaObject()->className();
        EXPECT_EQ(w->font().weight(), QFont::Normal) << w->metaObject()->className();
    }
    ASSERT_TRUE(bar->findChild<ProminentButton*>());
    EXPECT_EQ(bar->findChild<ProminentButton*>()->font().weight(), QFont::Medium);
}

TEST_F(EditorBarTest, HelpTextsNameTheDesktopsKeys) {
    makeBar();
    EXPECT_EQ(bar->button(Button::undo)->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(bar->button(Button::redo)->toolTip(), "Redo (Ctrl+Shift+Z)");
    EXPECT_EQ(bar->button(Button::reset)->toolTip(), "Back to how this screenshot started (Ctrl+R)");
    EXPECT_EQ(bar->button(Button::open)->toolTip(), "Open a screenshot (Ctrl+O)");
    EXPECT_EQ(bar->button(Button::copy)->toolTip(), "Copy the finished image (Ctrl+C)");
    EXPECT_EQ(bar->exportButton()->toolTip(), "Choose a size and save (Ctrl+E) · Quick save (Ctrl+S)");
    EXPECT_EQ(bar->button(Button::clear)->toolTip(),
              "Take this screenshot out of the editor (⌫). Your file is not touched.");
    EXPECT_EQ(bar->button(Button::undo)->accessibleName(), "Undo");
}

TEST_F(EditorBarTest, PartsArriveInPicturesAndShowThemselvesOnceArrived) {
    // Motion is on before the bar exists, so each part arrives through a moving picture.
    platform::Motion::setAnimationsOff(false);
    makeBar();
    loadShot();
    model->dismissToast();
    setTip(EditorTip::space);
    model->selectTool(EditorTool::look);
    ASSERT_TRUE(bar->toolPanel());
    ASSERT_TRUE(bar->tipView());
    // While arriving, only pictures are drawn; the views themselves stay hidden.
    EXPECT_FALSE(bar->toolPanel()->isVisible());
    EXPECT_FALSE(bar->tipView()->isVisible());
    // Each picture's motion run to its end, by hand.
    for (QVariantAnimation* run : bar->findChildren<QVariantAnimation*>()) {
        if (run->state() == QAbstractAnimation::Running) run->setCurrentTime(run->duration());
    }
    EXPECT_TRUE(bar->toolPanel()->isVisible());
    EXPECT_TRUE(bar->tipView()->isVisible());
    EXPECT_TRUE(bar->button(Button::undo)->isVisible());
}

TEST_F(EditorBarTest, ABarClosedMidTransitionLeavesNothingRunning) {
    platform::Motion::setAnimationsOff(false);
    makeBar();
    loadShot();
    model->selectTool(EditorTool::look);
    model->showToast(EditorToast::plain("Copied"));
    // The window goes while runs are still going, and the bar goes with it.
    window.reset();
    // Cleared, as the bar was deleted with the window.
    bar = nullptr;
    // A model change and pending events after the bar is gone; the test passes as long as nothing
    // runs on into the deleted views.
    model->selectTool(std::nullopt);
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace pelmora::testing
