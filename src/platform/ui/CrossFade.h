#pragma once

#include <functional>

#include "platform/ui/Motion.h"

class QPixmap;
class QVariantAnimation;
class QWidget;

namespace pelmora::platform {

// Runs `change` on `widget` (a new state, a new colour) and lets a picture of how it looked
// fade out over it on `timing`, so the widget and everything in it cross-fade. A change while
// one runs fades from what is on screen then. With animations off, or while the widget is not
// on screen, the change simply shows. Returns the running fade, or null. Main thread only.
QVariantAnimation* crossFadeChange(QWidget* widget, const Timing& timing, const std::function<void()>& change);

// The cross-fade of `widget` while one runs, else null.
QVariantAnimation* runningCrossFade(QWidget* widget);

// How `widget` and its children look now, at the widget's device pixel ratio, over nothing:
// unlike QWidget::grab, without the window's background colour behind what it draws.
QPixmap widgetPicture(QWidget* widget);

}  // namespace pelmora::platform
