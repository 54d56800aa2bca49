#include "platform/desktop/TrayPanel.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QString>

#include <xcb/xcb.h>

namespace pelmora::platform {

namespace {

constexpr int channelsPerColour = 3;
constexpr std::uint32_t channelMaximum = 0xffff;
constexpr std::uint8_t cardinalBits = 32;
// Foreground, error, warning and success.
constexpr std::uint32_t colourListLength = 4 * channelsPerColour;

const QString statusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

bool statusNotifierHostPresent() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(statusNotifierWatcher).value();
}

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> own(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The X screen the application runs on, as the display name gives it.
int screenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen) != 0;
    std::free(host);
    return parsed ? screen : 0;
}

// The colours the tray manager of the application's screen announces, or none.
std::optional<QColor> xembedTrayForeground() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber()));
    if (selection == XCB_ATOM_NONE) return std::nullopt;
    const auto owner =
        own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    const xcb_atom_t colours = atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (colours == XCB_ATOM_NONE) return std::nullopt;
    const auto property = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, colourListLength),
        nullptr));
    if (!property || property->format != cardinalBits || property->type != XCB_ATOM_CARDINAL) return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    const int count = xcb_get_property_value_length(property.get()) / int(sizeof(std::uint32_t));
    return trayForegroundFromColours({values, static_cast<std::size_t>(std::max(count, 0))});
}

}  // namespace

TrayPanel TrayPanel::current() {
    TrayPanel panel;
    panel.hasStatusNotifierHost = statusNotifierHostPresent();
    // With a StatusNotifier host no XEmbed tray shows the icon.
    if (!panel.hasStatusNotifierHost) panel.foreground = xembedTrayForeground();
    return panel;
}

std::optional<QColor> trayForegroundFromColours(std::span<const std::uint32_t> colours) {
    if (colours.size() < channelsPerColour) return std::nullopt;
    const auto channel = [&](std::size_t i) {
        return static_cast<float>(std::min(colours[i], channelMaximum)) / float(channelMaximum);
    };
    return QColor::fromRgbF(channel(0), channel(1), channel(2));
}

}  // namespace pelmora::platform
