#pragma once

class QWidget;

namespace pelmora::platform {

// Brings the top-level `window` forward from wherever it is: out of the taskbar when it was
// minimised (maximised or full screen as it was before), shown when hidden, raised over the
// application's other windows and made active where the window manager allows. The state
// Qt reports is no longer minimised on return; the window manager maps and focuses the
// window after that, so a dialog opened next over it stands over a window being restored.
// Main thread.
void bringForward(QWidget& window);

}  // namespace pelmora::platform
