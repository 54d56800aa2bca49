#pragma once

#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QObject>

struct xcb_connection_t;

namespace pelmora::platform {

// Tells when what TrayPanel::current() reads may have changed on X11: the XEmbed tray manager
// changed its announced colours, or another tray manager took over. Does nothing elsewhere.
// Main thread; one per tray icon.
class TrayPanelWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayPanelWatcher(QObject* parent = nullptr);
    ~TrayPanelWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    // Listens to the current tray manager's window, if there is one.
    void followManager();
    // Adds `mask` to the events this application already hears from `window`.
    void listen(std::uint32_t window, std::uint32_t mask);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t colours_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t owner_ = 0;
};

}  // namespace pelmora::platform
