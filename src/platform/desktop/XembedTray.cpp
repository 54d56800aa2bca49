/*
 * Finds the XEmbed system tray over XCB and reads its colours. It uses the X connection Qt already
 * holds, or opens another one to the same display, and interns atoms by name. It then finds the
 * tray manager as the owner of the screen's _NET_SYSTEM_TRAY_S<n> selection and reads the colour
 * list that window announces. Each XCB reply is released through the Owned wrapper.
 */
#include "platform/desktop/XembedTray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "platform/desktop/TrayPanel.h"

namespace pelmora::platform::xembed {

namespace {

// The format a list of 32-bit CARDINAL values reports; a reply of any other format is rejected.
constexpr std::uint8_t cardinalBits = 32;
// Foreground, error, warning and success, three channels each.
constexpr std::uint32_t colourListLength = 12;

// XCB replies are allocated with malloc and belong to the caller, so std::free is the deleter.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The X screen the application runs on, as the display name gives it.
int screenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb_parse_display read DISPLAY; a failed parse falls back to screen 0.
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen) != 0;
    // The host string is allocated by the parse, so it is freed whether or not parsing succeeded.
    std::free(host);
    return parsed ? screen : 0;
}

}  // namespace

xcb_connection_t* connection() {
    // qGuiApp is null before the application object exists, and the X11 interface is null on other
    // platforms; either gives no connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

OwnConnection ownConnection() {
    // The empty result still needs a deleter, because the pointer type always carries one.
    OwnConnection none(nullptr, &xcb_disconnect);
    // Checking Qt's connection first means that off X11 no connection attempt is made at all.
    if (!connection()) return none;
    // The display DISPLAY names, as Qt's own connection and the screen number here take it.
    OwnConnection own(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    // xcb_connect returns an object even when it fails; returning none lets own's destructor
    // disconnect it.
    if (xcb_connection_has_error(own.get())) return none;
    return own;
}

std::uint32_t atom(xcb_connection_t* connection, const char* name) {
    if (!connection) return XCB_ATOM_NONE;
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    const auto reply =
        own(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::uint32_t managerSelection(xcb_connection_t* connection) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber());
    return atom(connection, name.c_str());
}

std::uint32_t managerWindow(xcb_connection_t* connection, std::uint32_t selection) {
    if (!connection || selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const auto owner =
        own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

std::uint32_t rootWindow(xcb_connection_t* connection) {
    if (!connection) return XCB_WINDOW_NONE;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps over the roots of earlier screens; a screen number past the list leaves rem at 0 and
    // no root.
    for (int skip = screenNumber(); skip > 0 && screens.rem > 0; --skip) xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<QColor> announcedForeground(xcb_connection_t* connection, std::uint32_t window) {
    const xcb_atom_t colours = atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (!connection || window == XCB_WINDOW_NONE || colours == XCB_ATOM_NONE) return std::nullopt;
    // Asks for at most colourListLength 32-bit units from offset 0, so a longer list is cut and a
    // shorter one gives fewer values.
    const auto property = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, colours, XCB_ATOM_CARDINAL, 0, colourListLength),
        nullptr));
    if (!property || property->format != cardinalBits || property->type != XCB_ATOM_CARDINAL) return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    // The length is in bytes, so a full 12-entry list is 48 bytes, or 12 values.
    const int count = xcb_get_property_value_length(property.get()) / int(sizeof(std::uint32_t));
    // The max keeps the span size from ever being negative.
    return trayForegroundFromColours({values, static_cast<std::size_t>(std::max(count, 0))});
}

}  // namespace pelmora::platform::xembed
