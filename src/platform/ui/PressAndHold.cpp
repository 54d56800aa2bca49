/*
 * Tracks whether the left button is held on one widget by filtering its events. Presses, drags,
 * releases and interruptions all feed one flag, which signals only when it changes.
 */
#include "platform/ui/PressAndHold.h"

#include <QMouseEvent>
#include <QWidget>

namespace pelmora::platform {

// The widget becomes this object's parent, so the tracker is deleted with it.
PressAndHold::PressAndHold(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->installEventFilter(this);
}

bool PressAndHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && widget_->isEnabled()) setPressed(true);
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) setPressed(true);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) setPressed(false);
        break;
    // After these, no release may arrive, so the flag is cleared here.
    case QEvent::Hide:
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        setPressed(false);
        break;
    case QEvent::EnabledChange:
        if (!widget_->isEnabled()) setPressed(false);
        break;
    default:
        break;
    }
    // Always false: the widget still receives every event.
    return false;
}

void PressAndHold::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    emit pressedChanged(pressed);
}

}  // namespace pelmora::platform
