/*
 * Behaviour tests for the editor's overlays: toasts with their action button and drain bar, tip
 * cards and their close button, keycap labels, the tool hint line at each density, the shortcuts
 * overlay's card and table, and the shortcuts button with its callout bubble and fades. Most tests
 * build a view on the fixture's model and drive it with synthetic mouse clicks, or by setting an
 * animation's current time directly. They then read back the model's toast or guidance, or
 * geometry the view exposes. Animations are forced on in SetUp and again in TearDown, so a test
 * that turns them off cannot carry that into the next.
 */
#include <functional>

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/HintLine.h"
#include "editor/window/ShortcutCallout.h"
#include "editor/window/ShortcutsButton.h"
#include "editor/window/ShortcutsOverlay.h"
#include "editor/window/TipText.h"
#include "editor/window/TipView.h"
#include "editor/window/ToastView.h"
#include "platform/ui/Motion.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using Kind = InlinePart::Kind;
using testing_support::Appearance;

// Reduces parts to their kinds, so a test can check a run's shape without its texts or sizes.
std::vector<Kind> kinds(const std::vector<InlinePart>& parts) {
    std::vector<Kind> out;
    for (const auto& part : parts) out.push_back(part.kind);
    return out;
}

class Overlays : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(false);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // The undo offer's action counts its runs in actionsRun, which tests read to prove it ran
    // exactly once.
    EditorToast actionToast(std::string text = "New screenshot replaced your edits") {
        return EditorToast::undoOffer(std::move(text), [this] { ++actionsRun; });
    }
    // Replaces only the callout in the model's guidance and keeps the rest, so the shortcuts
    // button sees the change the way it would in the app.
    void setCallout(std::optional<EditorTip> tip) {
        EditorGuidance guidance = model->guidance();
        guidance.callout = tip;
        model->setGuidance(guidance);
    }
    int actionsRun = 0;
};

TEST_F(Overlays, ToastButtonRunsTheActionOnceAndDismissesTheToast) {
    model->showToast(actionToast());
    // The view is built from the model's current toast, so pressing its button acts on the model
    // and can remove that toast.
    ToastView view(*model->toast(), model.get());
    view.resize(view.sizeHint());
    ASSERT_TRUE(view.hasButton());
    // Two clicks on the button's centre: the first runs the action and dismisses the toast, the
    // second must do nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.buttonRect().center().toPoint());
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.buttonRect().center().toPoint());
    EXPECT_EQ(actionsRun, 1);
    EXPECT_FALSE(model->toast());
}

// A newer offer the action makes stays; so does a failure it tells, which comes up as the
// pressed toast goes.
TEST_F(Overlays, AToastTheActionShowsStaysOnScreen) {
    // Runs once with a new undo offer and once with a failure. Each time the pressed toast's
    // action shows `said`, and the model must end up holding that toast rather than none.
    for (const EditorToast& said : {actionToast("Earlier screenshot back"), EditorToast::failure("Couldn't show it")}) {
        EditorToast toast = actionToast();
        toast.action = [this, said] { model->showToast(said); };
        model->showToast(toast);
        ToastView view(*model->toast(), model.get());
        view.pressButton();
        ASSERT_TRUE(model->toast()) << said.text;
        EXPECT_EQ(model->toast()->text, said.text);
    }
}

TEST_F(Overlays, ToastPartsFollowActionAndTitle) {
    struct Case {
        bool action;
        bool title;
        bool button;
        bool bar;
    };
    // Fields are action, title, then the expected button and bar. A button needs both an action
    // and a title, a bar needs only the action, and a title alone gives neither.
    for (const Case c : {Case{false, false, false, false}, Case{true, true, true, true}, Case{true, false, false, true},
                         Case{false, true, false, false}}) {
        EditorToast toast = EditorToast::plain("Copied");
        if (c.action) toast.action = [] {};
        if (c.title) toast.actionTitle = "Undo";
        ToastView view(toast, model.get());
        EXPECT_EQ(view.hasButton(), c.button);
        EXPECT_EQ(view.hasDrainBar(), c.bar);
        // Without an action, clicks pass through to what lies beneath.
        EXPECT_EQ(view.testAttribute(Qt::WA_TransparentForMouseEvents), !c.action);
    }
}

TEST_F(Overlays, DrainBarEmptiesTowardsTheLeadingEdgeAtAConstantRateInSixSeconds) {
    model->showToast(actionToast());
    ToastView view(*model->toast(), model.get());
    view.resize(200, view.sizeHint().height());
    EXPECT_FALSE(view.drained());
    view.startDrain();
    ASSERT_TRUE(view.drainAnimation());
    // drained() turns true as soon as the drain starts, not when it ends.
    EXPECT_TRUE(view.drained());
    // The time is set by hand, so the check does not depend on the clock. At 200 pixels wide, the
    // bar is 200 at 0 ms, 100 at 3000 ms and 0 at 6000 ms, a straight line. Its left edge stays at
    // 0, so it shrinks from the right.
    view.drainAnimation()->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(view.drainRect().width(), 200);
    view.drainAnimation()->setCurrentTime(3000);
    EXPECT_NEAR(view.drainRect().width(), 100, 0.5);
    EXPECT_EQ(view.drainRect().left(), 0);
    view.drainAnimation()->setCurrentTime(6000);
    EXPECT_NEAR(view.drainRect().width(), 0, 0.5);
}

TEST_F(Overlays, PlainToastNeverDrains) {
    ToastView view(EditorToast::plain("Copied"), model.get());
    view.startDrain();
    EXPECT_FALSE(view.drained());
    // A toast without an action gets no bar: startDrain leaves it undrained, and drainRect stays
    // null.
    EXPECT_TRUE(view.drainRect().isNull());
}

TEST_F(Overlays, EveryTipIsOneLineWithItsKeyCaps) {
    // Expected shapes: the space tip is text, key, text; the tilt tip has no key; the tools tip is
    // two keys joined by secondary text; the copy tip is two keys, then text.
    EXPECT_EQ(kinds(TipText::parts(EditorTip::space)), (std::vector{Kind::text, Kind::keycap, Kind::text}));
    EXPECT_EQ(kinds(TipText::parts(EditorTip::tilt)), (std::vector{Kind::text}));
    EXPECT_EQ(kinds(TipText::parts(EditorTip::tools)),
              (std::vector{Kind::keycap, Kind::secondaryText, Kind::keycap, Kind::text}));
    EXPECT_EQ(TipText::parts(EditorTip::tools)[1].text, QString("\u2013"));
    EXPECT_EQ(kinds(TipText::parts(EditorTip::copy)), (std::vector{Kind::keycap, Kind::keycap, Kind::text}));
    // The command key is named as this desktop names it.
    EXPECT_EQ(TipText::parts(EditorTip::copy)[0].label(), QString("Ctrl"));
    // For every tip, no part is taller than its run, and the minimum size equals the preferred
    // size, so a layout cannot shrink the text.
    for (EditorTip tip : allEditorTips) {
        const InlineRun run = TipText::run(tip);
        for (const QRectF& r : run.partRects()) EXPECT_LE(r.height(), run.size().height());
        TipText text(tip);
        EXPECT_EQ(text.minimumSizeHint(), text.sizeHint());   // never squeezed or wrapped
    }
}

TEST_F(Overlays, TipCloseButtonCallsDismissOnce) {
    int dismissed = 0;
    TipView view(EditorTip::copy, [&] { ++dismissed; });
    view.resize(view.sizeHint());
    // A click on the text must not dismiss; only the close area does.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.textRect().center().toPoint());
    EXPECT_EQ(dismissed, 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.closeRect().center().toPoint());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(Overlays, TipCloseButtonAnswersOnItsWholeAreaNotOnlyItsGlyph) {
    int dismissed = 0;
    TipView view(EditorTip::space, [&] { ++dismissed; });
    view.resize(view.sizeHint());
    view.show();
    // The close button's hit area holds the glyph, spans the view's full height and stays clear of
    // the text.
    const QRectF glyph = view.closeRect(), button = view.closeButtonRect();
    EXPECT_TRUE(button.contains(glyph));
    EXPECT_EQ(button.height(), view.height());
    EXPECT_FALSE(button.intersects(view.textRect()));
    // Around the glyph, each outside it: left of it, right of it, above it and below it.
    const QPoint points[] = {{int(button.left()) + 1, int(glyph.center().y())},
                             {int(button.right()) - 1, int(glyph.center().y())},
                             {int(glyph.center().x()), 1},
                             {int(glyph.center().x()), view.height() - 2}};
    // Each of the four points lies inside the button area but outside the glyph, so every click
    // must count. A click 2 pixels left of the area must not.
    for (const QPoint& at : points) {
        ASSERT_FALSE(glyph.contains(at)) << at.x() << "," << at.y();
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(dismissed, 4);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(button.left()) - 2, int(glyph.center().y())));
    EXPECT_EQ(dismissed, 4);
}

TEST_F(Overlays, KeycapsShowTheDesktopsKeyNames) {
    // The test expects the first escaped symbol to read as Ctrl, and the second, followed by a
    // word, to read as Shift+ that word. A plain label such as esc passes through unchanged, and a
    // longer label gets a wider cap.
    EXPECT_EQ(Keycap::labelFor("\u2318"), "Ctrl");
    EXPECT_EQ(Keycap::labelFor("\u21e7 space"), "Shift+space");
    EXPECT_EQ(Keycap::labelFor("esc"), "esc");
    EXPECT_GT(Keycap::capSize("Ctrl").width(), Keycap::capSize("C").width());
}

TEST_F(Overlays, HintLineShrinksWithDensity) {
    using P = InlinePart;
    const ToolHint all{"Click to tilt by hand", "next angle", "zoom"};
    // At full density all three hint texts appear in nine parts, with the space key at index 2 and
    // the escaped key at index 5. Compact keeps only the space key and its text; minimal density
    // and an empty hint yield nothing.
    const auto full = HintLine::parts(all, ToolPanelDensity::full);
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[0], P::plain("Click to tilt by hand"));
    EXPECT_EQ(full[2], P::key("space"));
    EXPECT_EQ(full[5], P::key("\u21e7 space"));
    EXPECT_EQ(full[8], P::plain("zoom"));
    EXPECT_EQ(HintLine::parts(all, ToolPanelDensity::compact),
              (std::vector{P::key("space"), P::plain("next angle")}));
    EXPECT_TRUE(HintLine::parts(all, ToolPanelDensity::minimal).empty());
    EXPECT_TRUE(HintLine::parts({}, ToolPanelDensity::full).empty());
    // A hint with only its first text gives just that text. Compact with no space text gives
    // nothing, since compact shows only the space pair.
    EXPECT_EQ(HintLine::parts({"Click", {}, {}}, ToolPanelDensity::full), (std::vector{P::plain("Click")}));
    EXPECT_TRUE(HintLine::parts({"Click", {}, "zoom"}, ToolPanelDensity::compact).empty());
    // Without the first text, the line opens with the space key, and the third part from the end
    // is the word back, ahead of the scroll text at the end.
    const auto spaceScroll = HintLine::parts({{}, "next", "zoom"}, ToolPanelDensity::full);
    EXPECT_EQ(spaceScroll.front(), P::key("space"));
    EXPECT_EQ(spaceScroll[spaceScroll.size() - 3], P::plain("back"));
    EXPECT_EQ(spaceScroll.back(), P::plain("zoom"));
}

TEST_F(Overlays, OverlayClosesOnTheBackdropOnlyAndShowsItsTable) {
    int closed = 0;
    ShortcutsOverlay overlay([&] { ++closed; });
    overlay.resize(800, 600);
    // In an 800×600 overlay the card is 520 wide and centred near (400, 300). Clicks inside it,
    // even 3 pixels in from its corner, must not close it; a click at (5, 5) on the backdrop
    // closes it once.
    const QRectF card = overlay.cardRect();
    EXPECT_DOUBLE_EQ(card.width(), 520);
    EXPECT_NEAR(card.center().x(), 400, 1);
    EXPECT_NEAR(card.center().y(), 300, 1);
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, card.center().toPoint());
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, (card.topLeft() + QPointF(3, 3)).toPoint());
    EXPECT_EQ(closed, 0);
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closed, 1);

    // There are four groups. Row 3 of the first has the key, separator, key shape, and row 1 of
    // the second lists three keys in order.
    const auto& groups = overlay.groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].title, "LOOKS & TOOLS");
    EXPECT_EQ(kinds(groups[0].rows[3].keys.parts()), (std::vector{Kind::keycap, Kind::secondaryText, Kind::keycap}));
    EXPECT_EQ(groups[1].rows[1].keys.parts(),
              (std::vector{InlinePart::key("\u21e7"), InlinePart::key("\u2318"), InlinePart::key("Z")}));
    // Caps end on the column's trailing edge.
    const auto& row = groups[2].rows[0];
    // The keys' right end lands exactly on the group title's right edge, so the key columns line
    // up flush right.
    EXPECT_DOUBLE_EQ(row.keysOrigin.x() + row.keys.size().width(), groups[2].titleRect.right());
}

TEST_F(Overlays, ShortcutsButtonFlipsTheOverlayAndShowsTheCalloutWithoutATool) {
    QWidget bar;
    bar.resize(300, 200);
    auto* button = new ShortcutsButton(*model, &bar);
    button->move(240, 150);
    bar.show();
    // Each click flips showsShortcuts in the model's guidance.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(model->guidance().showsShortcuts);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(model->guidance().showsShortcuts);

    // There is no callout until the guidance names one. Once it is set, the bubble is built and
    // the button's blink level rises above zero.
    EXPECT_EQ(button->callout(), nullptr);
    setCallout(EditorTip::tools);
    ASSERT_NE(button->callout(), nullptr);
    EXPECT_GT(button->blinkLevel(), 0);
    // The bubble ends at the button's trailing edge, well above it.
    const QRectF bubble = button->callout()->bubbleRect().translated(button->callout()->pos());
    EXPECT_NEAR(bubble.right(), button->geometry().right() + 1, 1);
    EXPECT_LT(bubble.bottom(), button->geometry().top());

    // Clicking the bubble's body opens the shortcuts but leaves the callout tip set in the
    // guidance.
    QTest::mouseClick(button->callout(), Qt::LeftButton, {}, button->callout()->bodyRect().center().toPoint());
    EXPECT_TRUE(model->guidance().showsShortcuts);
    EXPECT_EQ(model->guidance().callout, EditorTip::tools);

    // Choosing a tool removes the bubble, while the blink keeps going.
    model->selectTool(EditorTool::adjust);
    EXPECT_EQ(button->callout(), nullptr);
    EXPECT_GT(button->blinkLevel(), 0);   // the pulse goes on without the bubble
}

TEST_F(Overlays, TheCalloutBubbleFadesInAndOutOverAQuarterSecond) {
    QWidget bar;
    bar.resize(300, 200);
    auto* button = new ShortcutsButton(*model, &bar);
    button->move(240, 150);
    bar.show();
    setCallout(EditorTip::tools);
    ShortcutCallout* bubble = button->callout();
    ASSERT_TRUE(bubble);
    QVariantAnimation* fade = button->calloutFade();
    ASSERT_TRUE(fade);
    // The fade lasts 250 ms and moves presence from 0 to 1.
    EXPECT_EQ(fade->duration(), 250);
    EXPECT_EQ(bubble->presence(), 0);
    fade->setCurrentTime(125);
    EXPECT_GT(bubble->presence(), 0.5);   // an ease-out is past half way at half time
    EXPECT_LT(bubble->presence(), 1);
    fade->setCurrentTime(250);
    EXPECT_EQ(bubble->presence(), 1);

    // Clearing the callout detaches the bubble from callout() at once. It still stays visible and
    // ignores the mouse while it fades out.
    setCallout(std::nullopt);
    EXPECT_EQ(button->callout(), nullptr);
    const QPointer<ShortcutCallout> going(bubble);
    ASSERT_TRUE(going);
    EXPECT_TRUE(going->isVisible());
    EXPECT_TRUE(going->testAttribute(Qt::WA_TransparentForMouseEvents));
    // calloutFade is read again because the fade-out runs on a different animation.
    fade = button->calloutFade();
    ASSERT_TRUE(fade);
    fade->setCurrentTime(125);
    EXPECT_GT(going->presence(), 0);
    EXPECT_LT(going->presence(), 0.5);
    fade->setCurrentTime(250);
    EXPECT_FALSE(going->isVisible());
    // The bubble is hidden at 250 ms and then deleted through a deferred delete; flushing those
    // events makes the QPointer go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(going);
}

TEST_F(Overlays, ShortcutsButtonTakesTheBarButtonsFillsAndTheirFade) {
    ShortcutsButton button(*model);
    button.resize(button.sizeHint());
    button.show();
    const QPointF inside(4, 4);
    // The enter event is sent by hand, so the button counts as hovered before the first step.
    QEnterEvent enter(inside, inside, button.mapToGlobal(inside));
    QApplication::sendEvent(&button, &enter);
    // Each step names its action and the plate opacity the fade must end at. The hovered step does
    // nothing, since the enter event already hovered the button.
    struct Step {
        const char* what;
        std::function<void()> act;
        double plate;
    } steps[] = {
        {"hovered", [] {}, 0.09},
        {"pressed", [&] { QTest::mousePress(&button, Qt::LeftButton, {}, inside.toPoint()); }, 0.2},
        {"released", [&] { QTest::mouseRelease(&button, Qt::LeftButton, {}, inside.toPoint()); }, 0.09},
    };
    // Each fade starts from the previous step's end: 0, then 0.09, then 0.2.
    double before = 0;
    for (const Step& step : steps) {
        step.act();
        QVariantAnimation* fade = button.plateFade();
        ASSERT_TRUE(fade) << step.what;
        EXPECT_EQ(fade->duration(), 120) << step.what;
        EXPECT_NEAR(button.plateOpacity(), before, 1e-9) << step.what;
        // Jumping the 120 ms fade to its end must give the step's target.
        fade->setCurrentTime(fade->duration());
        EXPECT_NEAR(button.plateOpacity(), step.plate, 1e-9) << step.what;
        before = step.plate;
    }
}

TEST_F(Overlays, BlinkLooksFollowTheTable) {
    // blinkLooks takes a row index: 0 is settled with no fill, 1 is unlit, and 2 is lit, with the
    // stronger fill and border and a 1.08 scale.
    const auto settled = ShortcutsButton::blinkLooks(0);
    const auto unlit = ShortcutsButton::blinkLooks(1);
    const auto lit = ShortcutsButton::blinkLooks(2);
    EXPECT_EQ(settled.fillOpacity, 0);
    EXPECT_DOUBLE_EQ(unlit.fillOpacity, 0.12);
    EXPECT_DOUBLE_EQ(unlit.borderOpacity, 0.35);
    EXPECT_DOUBLE_EQ(lit.fillOpacity, 0.32);
    EXPECT_DOUBLE_EQ(lit.borderOpacity, 0.9);
    EXPECT_DOUBLE_EQ(lit.scale, 1.08);
}

}  // namespace
}  // namespace pelmora::testing
