#include "platform/ui/CursorLock.h"

#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace pelmora::platform {

namespace {

// How far the pointer may stray from the window's centre before it is put back; small
// enough to stay inside the smallest editor window.
constexpr double strayDistance = 150;

}  // namespace

CursorLock::CursorLock(QWidget* window) : window_(window) {
    const QString platform = QGuiApplication::platformName();
    canWarp_ = platform == QLatin1String("xcb");
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (window_) window_->grabMouse();
    if (canWarp_) recentre();
}

CursorLock::~CursorLock() {
    if (window_) window_->releaseMouse();
    QGuiApplication::restoreOverrideCursor();
}

QPointF CursorLock::centre() const {
    if (!window_) return {};
    return window_->mapToGlobal(window_->rect().center());
}

void CursorLock::recentre() {
    const QPointF target = centre();
    QCursor::setPos(target.toPoint());
    last_ = QPointF(target.toPoint());
}

std::optional<QPointF> CursorLock::motion(QPointF global) {
    if (!last_) {
        last_ = global;
        return std::nullopt;
    }
    const QPointF delta = global - *last_;
    last_ = global;
    if (canWarp_ && std::hypot(global.x() - centre().x(), global.y() - centre().y()) > strayDistance) recentre();
    if (delta.isNull()) return std::nullopt;
    return delta;
}

}  // namespace pelmora::platform
