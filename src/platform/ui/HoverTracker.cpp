/*
 * Turns a widget's hover events into two signals. hoveredChanged fires only on a real change
 * through setHovered, and moved fires only when the position differs from the last one. The filter
 * never consumes events, so the widget still receives them.
 */
#include "platform/ui/HoverTracker.h"

#include <QEnterEvent>
#include <QHoverEvent>
#include <QWidget>

namespace pelmora::platform {

HoverTracker::HoverTracker(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->setAttribute(Qt::WA_Hover);
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPointF at = static_cast<QHoverEvent*>(event)->position();
        setHovered(true);
        if (at != position_) {
            position_ = at;
            emit moved(at);
        }
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Hide:
        setHovered(false);
        break;
    case QEvent::EnabledChange:
        // Enabling the widget again does not restore hover; the next hover move does.
        if (!widget_->isEnabled()) setHovered(false);
        break;
    default:
        break;
    }
    return false;
}

void HoverTracker::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    emit hoveredChanged(hovered);
}

}  // namespace pelmora::platform
