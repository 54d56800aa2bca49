#include "platform/ui/WindowForward.h"

#include <QWidget>

namespace pelmora::platform {

void bringForward(QWidget& window) {
    // Only the minimised flag goes: a window maximised before it was minimised comes back
    // maximised. Under X this maps the iconic window again; show() alone would leave it in
    // the taskbar, and activation would wait for a map that never comes.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace pelmora::platform
