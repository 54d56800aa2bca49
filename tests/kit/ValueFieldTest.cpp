// The value field as the user works it: drags, clicks and typing on the offscreen platform.
#include "kit/ValueField.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

// Holds one field at a time, with its two spies and an ordered log of both signals. show()
// replaces the field and the spies, so a test may call it again to start fresh. The calls log is
// never cleared, so it keeps entries from earlier fields.
class ValueFieldTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }
    // The setting is switched back off here so it does not carry into later tests in the same
    // process.
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // Fields show in a window of their own so focus and typing work as on screen.
    ValueField& show(double value, ValueRange range) {
        field = std::make_unique<ValueField>(value, range);
        field->resize(80, 22);
        field->show();
        field->activateWindow();
        // Waits up to the shared patience timeout. If the window never turns active, the check
        // fails but the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(field.get(), pelmora::testing::patientWaitMs));
        // The spies are made only after the window is active, so any signals raised while showing
        // are not counted.
        active = std::make_unique<QSignalSpy>(field.get(), &ValueField::activeChanged);
        editing = std::make_unique<QSignalSpy>(field.get(), &ValueField::editingChanged);
        // Both callbacks in one list, in the order they came.
        QObject::connect(field.get(), &ValueField::activeChanged, [this](bool on) { calls.push_back({"active", on}); });
        // Both signals go into one list, which lets tests check the order of activeChanged against
        // editingChanged, something separate spies cannot show.
        QObject::connect(field.get(), &ValueField::editingChanged, [this](bool on) { calls.push_back({"editing", on}); });
        return *field;
    }

    // Sends a mouse move straight to the field with the left button held and no button changing,
    // which is how a drag's motion arrives. The global position is mapped from the field-local
    // one.
    void move(QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), field->mapToGlobal(QPointF(to)), Qt::NoButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(field.get(), &event);
    }

    // Presses at (20, 12), moves in four quarter steps, then releases at the end point, with the
    // same modifiers on every event. The steps use integer division, so −110 goes −27, −55, −82,
    // −110.
    void drag(int dx, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint start(20, 12);
        QTest::mousePress(field.get(), Qt::LeftButton, modifiers, start);
        for (int step = 1; step <= 4; ++step) move(start + QPoint(dx * step / 4, 0), modifiers);
        QTest::mouseRelease(field.get(), Qt::LeftButton, modifiers, start + QPoint(dx, 0));
    }

    struct Call {
        std::string which;
        bool on;
        bool operator==(const Call&) const = default;
    };

    std::unique_ptr<ValueField> field;
    std::unique_ptr<QSignalSpy> active;
    std::unique_ptr<QSignalSpy> editing;
    std::vector<Call> calls;
};

TEST_F(ValueFieldTest, DraggingAcrossTwoHundredTwentyPixelsSweepsTheWholeRange) {
    // On the range 0–0.12, a 220 px drag spans exactly the range.
    show(0, {0, 0.12});
    drag(220);
    EXPECT_DOUBLE_EQ(field->value(), 0.12);
    // A drag only toggles active, and it never opens typing.
    EXPECT_EQ(calls, (std::vector<Call>{{"active", true}, {"active", false}}));
    EXPECT_EQ(editing->count(), 0);
    EXPECT_FALSE(field->isEditing());
}

TEST_F(ValueFieldTest, AltOrShiftMakesTheScrubFourTimesFiner) {
    // Both modifiers count as fine. A fine 220 px drag covers a quarter of 0.12, which is 0.03.
    // Each pass calls show() again, so every modifier starts from 0.
    for (Qt::KeyboardModifier fine : {Qt::AltModifier, Qt::ShiftModifier}) {
        show(0, {0, 0.12});
        drag(220, fine);
        EXPECT_DOUBLE_EQ(field->value(), 0.03) << fine;
    }
}

TEST_F(ValueFieldTest, DraggingLeftStopsAtTheLowerBound) {
    show(0.06, {0, 0.12});
    QSignalSpy edited(field.get(), &ValueField::valueEdited);
    // 110 px is half the 220 px sweep, and half of 0.12 is exactly 0.06, so the drag reaches 0 and
    // cannot go below it.
    drag(-110);
    EXPECT_DOUBLE_EQ(field->value(), 0);
    // At least one edit, since each of the drag's several moves may report.
    EXPECT_GE(edited.count(), 1);
}

TEST_F(ValueFieldTest, PressingTheFineKeyMidDragRescalesTheTravelAtOnce) {
    show(0, {0, 1});
    QTest::mousePress(field.get(), Qt::LeftButton, {}, {10, 12});
    // 200 px of 220 from 0 gives 200/220 ≈ 0.909.
    move({210, 12});
    EXPECT_NEAR(field->value(), 0.909, 0.001);
    // Pressing the key with no mouse motion still rescales the same 200 px to 200/880 ≈ 0.227.
    // Releasing it goes back to 0.909.
    QTest::keyPress(field.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_NEAR(field->value(), 0.227, 0.001);
    QTest::keyRelease(field.get(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_NEAR(field->value(), 0.909, 0.001);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, {210, 12});
}

TEST_F(ValueFieldTest, WhileScrubbingTheNumberIsInTheAccentColourWithoutHoverFill) {
    show(0.3, {0, 1});
    const auto colors = platform::ViewPalette::from(field->palette());
    EXPECT_EQ(field->valueColor(colors), colors.primary);
    QTest::mousePress(field.get(), Qt::LeftButton, {}, {10, 12});
    // 20 px is past the three-pixel threshold, so scrubbing begins.
    move({30, 12});
    EXPECT_TRUE(field->isScrubbing());
    EXPECT_EQ(field->valueColor(colors), colors.accentText);
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, {30, 12});
    EXPECT_FALSE(field->isScrubbing());
}

// The darkest grey level of the field's picture: where its number is drawn.
int darkestLevel(QWidget& w) {
    // Starts from 255, so an empty grab reads as white.
    const QImage picture = w.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

TEST_F(ValueFieldTest, ADisabledFieldDimsItsNumberAndTakesNoDrag) {
    show(0.3, {0, 1});
    const auto colors = platform::ViewPalette::from(field->palette());
    const int background = qGray(field->palette().color(QPalette::Window).rgb());
    // While enabled, the number is drawn darker than half the background grey.
    EXPECT_LT(darkestLevel(*field), background / 2);
    field->setEnabled(false);
    EXPECT_EQ(field->valueColor(colors).rgba(), platform::ViewPalette::withOpacity(colors.primary, 0.3).rgba());
    // Text at 30 % over the window colour stays within its own share of the background.
    EXPECT_GT(darkestLevel(*field), background * 0.7 - 12);
    QSignalSpy edited(field.get(), &ValueField::valueEdited);
    drag(60);
    EXPECT_EQ(edited.count(), 0);
    // An exact compare is used because a disabled field must not touch the value at all.
    EXPECT_EQ(field->value(), 0.3);
    field->setEnabled(true);
    EXPECT_EQ(field->valueColor(colors), colors.primary);
}

TEST_F(ValueFieldTest, APressReleasedBeforeThreePixelsIsAClickThatOpensTyping) {
    show(0.05, {0, 1});
    QTest::mousePress(field.get(), Qt::LeftButton, {}, {10, 12});
    // A move of (2, 1) stays under three pixels, so the release below counts as a click.
    move({12, 13});
    QTest::mouseRelease(field.get(), Qt::LeftButton, {}, {12, 13});
    EXPECT_TRUE(field->isEditing());
    // The draft starts from the current value: 0.05 reads as "5.0".
    EXPECT_EQ(field->draft(), "5.0");
    EXPECT_TRUE(field->editor()->hasFocus());
    // Editing is reported before active, which matches the order the gesture itself reports.
    EXPECT_EQ(calls, (std::vector<Call>{{"editing", true}, {"active", true}}));
    EXPECT_DOUBLE_EQ(field->value(), 0.05);
}

TEST_F(ValueFieldTest, ReturnTakesTheTypedPercentage) {
    show(0.35, {0, 1});
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, {10, 12});
    // Clears the prefilled draft so the typed text is the whole entry.
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "12.5 %");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field->value(), 0.125);
    EXPECT_FALSE(field->isEditing());
    // One full open-and-close, with editing before active at each end.
    EXPECT_EQ(calls, (std::vector<Call>{{"editing", true}, {"active", true}, {"editing", false}, {"active", false}}));
}

TEST_F(ValueFieldTest, EscapeDropsTheDraftAndLeavesTheValue) {
    show(0.35, {0, 1});
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, {10, 12});
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "50");
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(field->value(), 0.35);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(calls, (std::vector<Call>{{"editing", true}, {"active", true}, {"editing", false}, {"active", false}}));
}

TEST_F(ValueFieldTest, TextThatIsNotANumberRevertsButEndsTypingAsACommitDoes) {
    show(0.35, {0, 1});
    QSignalSpy edited(field.get(), &ValueField::valueEdited);
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, {10, 12});
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "5,5");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field->value(), 0.35);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(field->isEditing());
    // Exactly one signal on and one off for each, so an unreadable draft still ends typing just as
    // a commit does.
    EXPECT_EQ(active->count(), 2);
    EXPECT_EQ(editing->count(), 2);
}

TEST_F(ValueFieldTest, LosingFocusWhileTypingCommitsOnce) {
    show(0.35, {0, 1});
    QLineEdit elsewhere;
    elsewhere.show();
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, {10, 12});
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "40");
    elsewhere.activateWindow();
    elsewhere.setFocus();
    // Focus is taken away in several ways before processEvents delivers the change.
    field->editor()->clearFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(field->value(), 0.4);
    // Two signals each means typing opened once and closed once, despite the repeated loss of
    // focus.
    EXPECT_EQ(editing->count(), 2);
    EXPECT_EQ(active->count(), 2);
}

}  // namespace
}  // namespace pelmora
