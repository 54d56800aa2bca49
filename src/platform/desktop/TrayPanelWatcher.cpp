#include "platform/desktop/TrayPanelWatcher.h"

#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include "platform/desktop/XembedTray.h"

namespace pelmora::platform {

namespace {

// The bit an event's type carries when another client sent it.
constexpr std::uint8_t sentEventBit = 0x80;

}  // namespace

TrayPanelWatcher::TrayPanelWatcher(QObject* parent) : QObject(parent), connection_(xembed::connection()) {
    if (!connection_) return;
    root_ = xembed::rootWindow(connection_);
    selection_ = xembed::managerSelection(connection_);
    colours_ = xembed::atom(connection_, "_NET_SYSTEM_TRAY_COLORS");
    manager_ = xembed::atom(connection_, "MANAGER");
    // A new tray manager announces itself to the root window's structure listeners.
    listen(root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    followManager();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayPanelWatcher::~TrayPanelWatcher() {
    if (connection_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayPanelWatcher::followManager() {
    owner_ = xembed::managerWindow(connection_, selection_);
    if (owner_ != XCB_WINDOW_NONE) listen(owner_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void TrayPanelWatcher::listen(std::uint32_t window, std::uint32_t mask) {
    if (window == XCB_WINDOW_NONE) return;
    // Qt listens to some of the same windows: its events stay, ours are added.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
        &std::free);
    if (!attributes) return;
    const std::uint32_t wanted = attributes->your_event_mask | mask;
    if (wanted == attributes->your_event_mask) return;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &wanted);
    xcb_flush(connection_);
}

bool TrayPanelWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~sentEventBit) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (owner_ != XCB_WINDOW_NONE && change->window == owner_ && change->atom == colours_) emit changed();
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* announce = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (announce->window == root_ && announce->type == manager_ && announce->data.data32[1] == selection_) {
            followManager();
            emit changed();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (owner_ != XCB_WINDOW_NONE && gone->window == owner_) {
            owner_ = XCB_WINDOW_NONE;
            emit changed();
        }
        break;
    }
    default: break;
    }
    // Qt still handles every event.
    return false;
}

}  // namespace pelmora::platform
