#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace pelmora::platform {

// The screen a window opened now belongs on: that of `relatedTo` when given and shown, else of
// the application's active window, else the one under the pointer, else the primary screen.
QScreen* screenForNewWindow(const QWidget* relatedTo = nullptr);

// The room the window manager's frame takes around `window`: measured once the window has been
// shown in a frame, else what a title bar and thin borders usually take.
QMargins frameAllowance(const QWidget* window);

// `preferred` within the area the frame leaves of `available`; `minimum` gives way to the area
// too, so that a window never opens larger than its screen.
QSize fittedSize(QSize preferred, QSize minimum, const QRect& available, const QMargins& frame);

// Where the frame's top-left corner goes so that a window of `size` sits centred in `available`,
// its title bar never above the area's top.
QPoint centredFramePosition(QSize size, const QRect& available, const QMargins& frame);

// Sizes `window` to `preferred` (no larger than the screen allows, its minimum shrunk alike)
// and centres it on `screen`. Call before showing the window.
void placeCentred(QWidget* window, QSize preferred, QScreen* screen);

}  // namespace pelmora::platform
