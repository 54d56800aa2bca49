/*
 * Picks a screen for a new window and fits a window and its window-manager frame into that
 * screen's available area. frameAllowance gives the frame margins that fittedSize,
 * centredFramePosition and framePositionInside subtract from the area or add to the client size.
 * placeCentred sizes and centres a window before it is shown. fitInside fixes its size and, once
 * it is shown, pulls it back inside the area. Sizes are client sizes; positions are the frame's
 * top-left corner.
 */
#include "platform/ui/WindowPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pelmora::platform {

namespace {

// A title bar and thin borders, for a window not yet framed by the window manager.
constexpr QMargins usualFrame(4, 32, 4, 4);

}  // namespace

// The first test that yields a screen wins, so a hidden `relatedTo` falls through to the active
// window.
QScreen* screenForNewWindow(const QWidget* relatedTo) {
    if (relatedTo && relatedTo->isVisible() && relatedTo->screen()) return relatedTo->screen();
    if (const QWidget* active = QApplication::activeWindow(); active && active->screen()) return active->screen();
    if (QScreen* pointer = QGuiApplication::screenAt(QCursor::pos())) return pointer;
    return QGuiApplication::primaryScreen();
}

QRect availableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Each margin is the inner geometry's distance from the frame geometry. A shown window whose
// margins all measure zero, such as one not yet framed, falls back to usualFrame.
QMargins frameAllowance(const QWidget* window) {
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins measured(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                frame.bottom() - inner.bottom());
        if (!measured.isNull()) return measured;
    }
    return usualFrame;
}

// The minimum overrides `preferred`, then the room overrides both. With preferred 800x600, minimum
// 900x400, available 1000x700 and the usual frame, room is 992x664 and the result is 900x600.
// expandedTo keeps the room at least 1x1 when the frame eats the whole area.
QSize fittedSize(QSize preferred, QSize minimum, const QRect& available, const QMargins& frame) {
    const QSize room = (available - frame).size().expandedTo(QSize(1, 1));
    return preferred.expandedTo(minimum).boundedTo(room);
}

// On a 1920x1080 area at the origin, 800x600 with the usual frame is framed as 808x636, giving
// (556, 222). The max pins an oversized frame to the area's left and top.
QPoint centredFramePosition(QSize size, const QRect& available, const QMargins& frame) {
    const QSize framed = size.grownBy(frame);
    const int x = available.left() + (available.width() - framed.width()) / 2;
    const int y = available.top() + (available.height() - framed.height()) / 2;
    return {std::max(available.left(), x), std::max(available.top(), y)};
}

// Right and bottom are corrected before left and top, so a frame larger than the area ends flush
// with its left and top edges.
QPoint framePositionInside(QPoint framePosition, QSize size, const QRect& available, const QMargins& frame) {
    QRect framed(framePosition, size.grownBy(frame));
    if (framed.right() > available.right()) framed.moveRight(available.right());
    if (framed.bottom() > available.bottom()) framed.moveBottom(available.bottom());
    if (framed.left() < available.left()) framed.moveLeft(available.left());
    if (framed.top() < available.top()) framed.moveTop(available.top());
    return framed.topLeft();
}

// An empty area, as availableArea gives without a screen, leaves the window untouched.
void fitInside(QWidget* window, QSize wish, const QRect& available) {
    if (available.isEmpty()) return;
    const QSize size = wish.boundedTo((available - frameAllowance(window)).size());
    // setFixedSize is skipped when size, minimum and maximum already equal the target.
    if (size != window->size() || size != window->minimumSize() || size != window->maximumSize()) {
        window->setFixedSize(size);
    }
    if (!window->isVisible()) return;
    // pos() and move() are the frame's corner, as far as the toolkit knows the frame; a frame
    // still to come is placed from that corner by the window manager.
    const QPoint inside = framePositionInside(window->pos(), window->size(), available, frameAllowance(window));
    if (inside != window->pos()) window->move(inside);
}

// Without a screen only the size is set, unfitted and uncentred.
void placeCentred(QWidget* window, QSize preferred, QScreen* screen) {
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameAllowance(window);
    // The minimum is shrunk to the room first (an empty QSize imposes no minimum), so the fitted
    // preferred size cannot be pushed back above the area by it.
    window->setMinimumSize(fittedSize(window->minimumSize(), QSize(), available, frame));
    const QSize size = fittedSize(preferred, window->minimumSize(), available, frame);
    window->resize(size);
    window->move(centredFramePosition(size, available, frame));
}

}  // namespace pelmora::platform
