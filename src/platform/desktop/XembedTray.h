#pragma once

#include <cstdint>
#include <optional>

#include <QColor>

struct xcb_connection_t;

namespace pelmora::platform::xembed {

// The small X11 reads behind TrayPanel and TrayPanelWatcher. Main thread; every function
// answers "none" (null, 0, no value) where the application does not run on X11.

// The application's own connection to the X server, or null.
xcb_connection_t* connection();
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
