#pragma once

#include <optional>

#include <QPointF>
#include <QPointer>

class QWidget;

namespace pelmora::platform {

// Hides the cursor and keeps pointer motion flowing to one window while it lives: a blank
// override cursor and a pointer grab on the window. Where the platform can move the pointer
// (X11), the pointer is put back at the window's centre whenever it strays far from it, so
// motion never stops at a screen edge; where it cannot (Wayland), motion simply continues
// from where the pointer is. Turns each pointer position into a motion since the previous
// one. Destroying the lock releases the grab and shows the cursor again. Main thread only.
class CursorLock {
public:
    explicit CursorLock(QWidget* window);
    ~CursorLock();
    CursorLock(const CursorLock&) = delete;
    CursorLock& operator=(const CursorLock&) = delete;

    // The motion from the previous pointer position (global coordinates) to this one; none
    // for the first position and for the event of the lock's own move back to the centre.
    std::optional<QPointF> motion(QPointF global);

private:
    QPointF centre() const;
    void recentre();

    QPointer<QWidget> window_;
    std::optional<QPointF> last_;
    bool canWarp_ = false;
};

}  // namespace pelmora::platform
