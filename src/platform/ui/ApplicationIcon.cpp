/*
 * Returns the application's window icon, or the bundled SVG resource while none is set.
 */
#include "platform/ui/ApplicationIcon.h"

#include <QGuiApplication>
#include <QIcon>

namespace pelmora::platform {

QIcon applicationIcon() {
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) icon = QIcon(QStringLiteral(":/app/pelmora.svg"));
    return icon;
}

}  // namespace pelmora::platform
