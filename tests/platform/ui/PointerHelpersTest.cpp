/*
 * Tests two pointer helpers attached to a widget. PressAndHold reports a left-button press from
 * press to release, wherever the pointer moves, and ends it when the widget hides. HoverTracker
 * follows hover enter, move and leave events, keeps the last position, and ends the hover when the
 * widget is disabled.
 */
#include <QHoverEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/HoverTracker.h"
#include "platform/ui/PressAndHold.h"

namespace pelmora::platform {
namespace {

void sendHover(QWidget& widget, QEvent::Type type, QPointF at) {
    // An old position of (-1, -1) means the event has no previous position.
    QHoverEvent event(type, at, widget.mapToGlobal(at), QPointF(-1, -1));
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(PressAndHold, IsPressedFromThePressUntilTheReleaseWhereverThePointerGoes) {
    QWidget button;
    button.resize(40, 20);
    button.show();
    PressAndHold hold(&button);
    QSignalSpy changed(&hold, &PressAndHold::pressedChanged);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(hold.isPressed());
    // The move with the left button held lands far outside the 40 × 20 widget.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 90), button.mapToGlobal(QPointF(200, 90)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&button, &move);
    EXPECT_TRUE(hold.isPressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 90));
    EXPECT_FALSE(hold.isPressed());
    // Two changes, press and release: the move outside changed nothing.
    EXPECT_EQ(changed.count(), 2);
}

TEST(PressAndHold, IgnoresOtherButtons) {
    QWidget button;
    button.show();
    PressAndHold hold(&button);
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(hold.isPressed());
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(5, 5));
}

TEST(PressAndHold, EndsWhenTheWidgetHides) {
    QWidget button;
    button.show();
    PressAndHold hold(&button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    button.hide();
    // Hiding ends the hold even though no release has come.
    EXPECT_FALSE(hold.isPressed());
    // The button is let go later, over a widget that is gone by then.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(hold.isPressed());
}

TEST(HoverTracker, FollowsThePointerInAndOut) {
    QWidget row;
    row.resize(100, 30);
    row.show();
    HoverTracker hover(&row);
    QSignalSpy hovered(&hover, &HoverTracker::hoveredChanged);
    QSignalSpy moved(&hover, &HoverTracker::moved);
    sendHover(row, QEvent::HoverEnter, {10, 10});
    sendHover(row, QEvent::HoverMove, {20, 12});
    EXPECT_TRUE(hover.isHovered());
    EXPECT_EQ(hover.position(), QPointF(20, 12));
    sendHover(row, QEvent::HoverLeave, {-1, -1});
    EXPECT_FALSE(hover.isHovered());
    EXPECT_EQ(hovered.count(), 2);
    // Both enter and move carry a position, so two moves are reported; leave reports none.
    EXPECT_EQ(moved.count(), 2);
}

TEST(HoverTracker, EndsTheHoverWhenTheWidgetIsDisabled) {
    QWidget row;
    row.show();
    HoverTracker hover(&row);
    sendHover(row, QEvent::HoverEnter, {1, 1});
    // Disabling ends the hover without any leave event being sent.
    row.setEnabled(false);
    EXPECT_FALSE(hover.isHovered());
}

}  // namespace
}  // namespace pelmora::platform
