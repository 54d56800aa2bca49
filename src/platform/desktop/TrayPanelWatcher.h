#pragma once

#include <cstdint>
#include <memory>

#include <QObject>

#include "platform/desktop/XembedTray.h"

class QSocketNotifier;

namespace pelmora::platform {

// Tells when what TrayPanel::current() reads may have changed on X11: the XEmbed tray manager
// changed its announced colours, went away, or another tray manager took over. Listens on an
// X connection of its own, so what it hears stays as it asked whatever Qt's tray code asks of
// the same windows. Does nothing elsewhere. Main thread; one per tray icon.
class TrayPanelWatcher : public QObject {
    Q_OBJECT
public:
    explicit TrayPanelWatcher(QObject* parent = nullptr);
    ~TrayPanelWatcher() override;

signals:
    void changed();

private:
    // Listens to the current tray manager's window, if there is one.
    void followManager();
    // Hears `mask` from `window`; false when the window is gone.
    bool listen(std::uint32_t window, std::uint32_t mask);
    // Handles every event that came in, and tells once when any of them changed the panel.
    void readEvents();
    // Whether the event of `type` (the sent bit cleared) changed the panel; follows a new
    // tray manager.
    bool changesPanel(std::uint8_t type, const void* event);

    xembed::OwnConnection connection_{nullptr, nullptr};
    // Destroyed before the connection whose socket it watches.
    std::unique_ptr<QSocketNotifier> readable_;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t colours_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t owner_ = 0;
};

}  // namespace pelmora::platform
