#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "app/MenuBarContentView.h"

class QSystemTrayIcon;
class QWidget;

namespace pelmora {

// The application's place on the desktop: a tray icon whose click drops the menu-bar window
// down against it. Where no tray exists the same window is a small ordinary window, shown at
// launch, whenever a later launch asks the application to come forward, and whenever another
// window of the application goes leaving none on screen, so the running application never
// vanishes. Main thread.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    // `actions.dismiss` is this extra's own; the other actions are passed to the rows.
    MenuBarExtra(WatchCoordinator& watch, MenuBarContentView::Actions actions, bool useTray,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // Whether the tray exists on this desktop.
    static bool trayAvailable();

    bool hasTray() const { return tray_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QWidget* window() const { return window_; }
    MenuBarContentView* content() const { return content_; }

    // Shows the window: below the tray icon, or as an ordinary window without a tray.
    void show();
    void dismiss();
    void toggle();

    // Where the dropped-down window goes for a tray icon at `icon` on a screen whose
    // available area is `screen`: under the icon (above it for a tray at the bottom),
    // right-aligned to it, kept on the screen; the top-right corner when the icon's place
    // is unknown.
    static QPoint popupPosition(const QRect& icon, const QRect& screen, const QSize& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Paints the tray icon for the panel it stands on: in the tray's own foreground where it
    // tells it, otherwise in the application's foreground ringed by an outline that reads on
    // any panel, named after the symbolic theme icon for a host that recolours it.
    void retintTrayIcon();
    // Whether a window of the application other than popups and tool tips is on screen.
    static bool anyWindowShown();

    QPointer<QWidget> window_;
    MenuBarContentView* content_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace pelmora
