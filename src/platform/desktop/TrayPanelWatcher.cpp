#include "platform/desktop/TrayPanelWatcher.h"

#include <cstdlib>
#include <memory>

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>

namespace pelmora::platform {

namespace {

// The bit an event's type carries when another client sent it.
constexpr std::uint8_t sentEventBit = 0x80;

}  // namespace

TrayPanelWatcher::TrayPanelWatcher(QObject* parent) : QObject(parent), connection_(xembed::ownConnection()) {
    xcb_connection_t* connection = connection_.get();
    if (!connection) return;
    root_ = xembed::rootWindow(connection);
    selection_ = xembed::managerSelection(connection);
    colours_ = xembed::atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    manager_ = xembed::atom(connection, "MANAGER");
    // A new tray manager announces itself to the root window's structure listeners.
    listen(root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    followManager();
    readable_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, &TrayPanelWatcher::readEvents);
    // Events that came in while the answers above were awaited wait in the connection's queue,
    // already read from its socket.
    QMetaObject::invokeMethod(this, &TrayPanelWatcher::readEvents, Qt::QueuedConnection);
}

TrayPanelWatcher::~TrayPanelWatcher() = default;

void TrayPanelWatcher::followManager() {
    owner_ = xembed::managerWindow(connection_.get(), selection_);
    if (!listen(owner_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY)) owner_ = XCB_WINDOW_NONE;
}

bool TrayPanelWatcher::listen(std::uint32_t window, std::uint32_t mask) {
    if (window == XCB_WINDOW_NONE) return false;
    // Awaited, so a colour read after this is older than any change told from now on.
    xcb_connection_t* connection = connection_.get();
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection,
                          xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    return error == nullptr;
}

void TrayPanelWatcher::readEvents() {
    xcb_connection_t* connection = connection_.get();
    bool panelChanged = false;
    while (true) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection),
                                                                               &std::free);
        if (!event) break;
        panelChanged = changesPanel(event->response_type & ~sentEventBit, event.get()) || panelChanged;
    }
    // A lost X server leaves the socket readable for good.
    if (xcb_connection_has_error(connection)) readable_->setEnabled(false);
    if (panelChanged) emit changed();
}

bool TrayPanelWatcher::changesPanel(std::uint8_t type, const void* event) {
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = static_cast<const xcb_property_notify_event_t*>(event);
        return owner_ != XCB_WINDOW_NONE && change->window == owner_ && change->atom == colours_;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* announce = static_cast<const xcb_client_message_event_t*>(event);
        if (announce->window != root_ || announce->type != manager_ || announce->data.data32[1] != selection_) {
            return false;
        }
        followManager();
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* gone = static_cast<const xcb_destroy_notify_event_t*>(event);
        if (owner_ == XCB_WINDOW_NONE || gone->window != owner_) return false;
        owner_ = XCB_WINDOW_NONE;
        return true;
    }
    // Errors of requests that were not awaited, and events this watcher did not ask for.
    default: return false;
    }
}

}  // namespace pelmora::platform
