#include "app/MenuBarExtra.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/MenuBarIcon.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/TrayPanel.h"
#include "platform/desktop/TrayPanelWatcher.h"
#include "platform/ui/ViewPalette.h"
#include "platform/ui/WindowForward.h"
#include "platform/ui/WindowPlacement.h"

namespace pelmora {

namespace {

// Gap between the tray and the dropped-down window.
constexpr int trayGap = 4;

}  // namespace

MenuBarExtra::MenuBarExtra(WatchCoordinator& watch, MenuBarContentView::Actions actions, bool useTray,
                           QObject* parent)
    : QObject(parent) {
    actions.dismiss = [this] { dismiss(); };
    const QString name = QString::fromStdString(platform::appDisplayName());
    // With a tray the window drops down and goes away when clicked outside; without one
    // it is an ordinary window the window manager decorates.
    window_ = new QWidget(nullptr, useTray ? Qt::Popup | Qt::FramelessWindowHint : Qt::Window);
    window_->setWindowTitle(name);
    window_->setAccessibleName(name);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_ = new MenuBarContentView(watch, std::move(actions), window_);
    layout->addWidget(content_);

    if (useTray) {
        tray_ = new QSystemTrayIcon(this);
        retintTrayIcon();
        // The panel's colours follow the desktop's theme, or the tray's own: so does the icon.
        connect(&platform::ViewPaletteWatcher::shared(), &platform::ViewPaletteWatcher::paletteChanged, this,
                &MenuBarExtra::retintTrayIcon);
        connect(new platform::TrayPanelWatcher(this), &platform::TrayPanelWatcher::changed, this,
                &MenuBarExtra::retintTrayIcon);
        tray_->setToolTip(name);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) toggle();
        });
        tray_->show();
    } else {
        qApp->installEventFilter(this);
    }
}

bool MenuBarExtra::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() != QEvent::Hide && event->type() != QEvent::Show) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == window_) return false;
    if (event->type() == QEvent::Show) {
        // A window that opens (the editor for a handed-over file, say) takes over from this
        // one, as a dropped-down menu would close.
        if (widget->windowType() == Qt::Window && window_ && window_->isVisible()) dismiss();
        return false;
    }
    // Looked at once the event loop turns: a window that closes to open another leaves one.
    QTimer::singleShot(0, this, [this] {
        if (!anyWindowShown()) show();
    });
    return false;
}

bool MenuBarExtra::anyWindowShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog)) return true;
    }
    return false;
}

MenuBarExtra::~MenuBarExtra() { delete window_.data(); }

void MenuBarExtra::retintTrayIcon() {
    if (!tray_) return;
    const bool themeHasSymbolicIcon = QIcon::hasThemeIcon(menuBarIconThemeName());
    tray_->setIcon(menuBarIcon(menuBarIconLook(platform::TrayPanel::current(), QGuiApplication::palette(),
                                               themeHasSymbolicIcon)));
}

bool MenuBarExtra::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QPoint MenuBarExtra::popupPosition(const QRect& icon, const QRect& screen, const QSize& window) {
    if (!icon.isValid()) return {screen.right() + 1 - window.width() - trayGap, screen.top() + trayGap};
    const bool below = icon.center().y() < screen.center().y();
    int x = icon.right() + 1 - window.width();
    int y = below ? icon.bottom() + 1 + trayGap : icon.top() - trayGap - window.height();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - window.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - window.height()));
    return {x, y};
}

void MenuBarExtra::show() {
    if (!window_) return;
    window_->adjustSize();
    if (tray_) {
        const QRect icon = tray_->geometry();
        QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) window_->move(popupPosition(icon, screen->availableGeometry(), window_->size()));
    } else if (!window_->isVisible()) {
        // The same place every time it comes back: the middle of the screen the user is on.
        platform::placeCentred(window_, window_->size(), platform::screenForNewWindow());
    }
    // A launch that brings the application forward brings a minimised window back too.
    platform::bringForward(*window_);
}

void MenuBarExtra::dismiss() {
    if (window_) window_->hide();
}

void MenuBarExtra::toggle() {
    if (window_ && window_->isVisible()) dismiss();
    else show();
}

}  // namespace pelmora
