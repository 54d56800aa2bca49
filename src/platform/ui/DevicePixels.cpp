/*
 * Prefers the ratio of the paint engine's device, then the painter's device, and 1 when neither
 * exists.
 */
#include "platform/ui/DevicePixels.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace pelmora::platform {

double devicePixelRatio(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

}  // namespace pelmora::platform
