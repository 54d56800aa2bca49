#pragma once

#include <functional>

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace pelmora::platform {

// The screen a window opened now belongs on: that of `relatedTo` when given and shown, else of
// the application's active window, else the one under the pointer, else the primary screen.
QScreen* screenForNewWindow(const QWidget* relatedTo = nullptr);

// The free area of the screen `window` is on (its screen's available geometry), in which it
// and its frame must lie; empty without a screen.
QRect availableArea(const QWidget& window);
// What tells a window its free area: availableArea, or a stand-in of a test.
using AreaOf = std::function<QRect(const QWidget& window)>;

// The room the window manager's frame takes around `window`: measured once the window has been
// shown in a frame, else what a title bar and thin borders usually take.
QMargins frameAllowance(const QWidget* window);

// `preferred` within the area the frame leaves of `available`; `minimum` gives way to the area
// too, so that a window never opens larger than its screen.
QSize fittedSize(QSize preferred, QSize minimum, const QRect& available, const QMargins& frame);

// Where the frame's top-left corner goes so that a window of `size` sits centred in `available`,
// its title bar never above the area's top.
QPoint centredFramePosition(QSize size, const QRect& available, const QMargins& frame);

// Where the frame's top-left corner goes so that a window of `size` whose frame's top-left
// corner is at `framePosition` lies inside `available`, moved as little as it can be; a window
// taller or wider than the area keeps its title bar and its left edge on it.
QPoint framePositionInside(QPoint framePosition, QSize size, const QRect& available, const QMargins& frame);

// Fixes `window` at `wish`, no larger than `available` (its screen's free area) leaves room
// for beside the frame, and, once shown, moves it back inside that area, frame and title bar
// included, when it lies partly outside.
void fitInside(QWidget* window, QSize wish, const QRect& available);

// Sizes `window` to `preferred` (no larger than the screen allows, its minimum shrunk alike)
// and centres it on `screen`. Call before showing the window.
void placeCentred(QWidget* window, QSize preferred, QScreen* screen);

}  // namespace pelmora::platform
