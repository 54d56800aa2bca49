#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QColor>

struct xcb_connection_t;

namespace pelmora::platform::xembed {

// The small X11 reads behind TrayPanel and TrayPanelWatcher. Main thread; every function
// answers "none" (null, 0, no value) where the application does not run on X11.

// The application's own connection to the X server, or null.
xcb_connection_t* connection();
// A connection to the same X server that is no one else's, or null off X11 or when none can
// be had. The events a connection hears from a window are one set, which any code on that
// connection may replace: Qt does on the application's own.
using OwnConnection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
OwnConnection ownConnection();
// The atom called `name`, made when no client made it yet; 0 without a connection.
std::uint32_t atom(xcb_connection_t* connection, const char* name);
// The tray manager selection of the application's screen, "_NET_SYSTEM_TRAY_S<screen>".
std::uint32_t managerSelection(xcb_connection_t* connection);
// The window that owns `selection`: the running tray manager, or 0.
std::uint32_t managerWindow(xcb_connection_t* connection, std::uint32_t selection);
// The root window of the application's screen, or 0.
std::uint32_t rootWindow(xcb_connection_t* connection);
// The foreground colour the tray manager's `window` announces, when it announces colours.
std::optional<QColor> announcedForeground(xcb_connection_t* connection, std::uint32_t window);

}  // namespace pelmora::platform::xembed
