/*
 * Reports how the application's tray icon will be shown. It first asks the session bus whether a
 * StatusNotifier watcher is registered, and only when none is does it ask the X tray manager for
 * its announced foreground. The colour list is read as 16-bit channels.
 */
#include "platform/desktop/TrayPanel.h"

#include <algorithm>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

#include "platform/desktop/XembedTray.h"

namespace pelmora::platform {

namespace {

constexpr int channelsPerColour = 3;
constexpr std::uint32_t channelMaximum = 0xffff;

bool statusNotifierHostPresent() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // QDBusReply's value() is false when the call itself fails, so a bus error counts as no host.
    return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

std::optional<QColor> xembedTrayForeground() {
    xcb_connection_t* connection = xembed::connection();
    return xembed::announcedForeground(connection,
                                       xembed::managerWindow(connection, xembed::managerSelection(connection)));
}

}  // namespace

TrayPanel TrayPanel::current() {
    TrayPanel panel;
    panel.hasStatusNotifierHost = statusNotifierHostPresent();
    // With a StatusNotifier host no XEmbed tray shows the icon.
    if (!panel.hasStatusNotifierHost) panel.foreground = xembedTrayForeground();
    return panel;
}

// Only the first three entries, the foreground's channels, are read. Values above 0xffff are
// clamped to 1.0. For example, {0xffff, 0x8000, 0} gives red 1.0, green about 0.5 and blue 0.
std::optional<QColor> trayForegroundFromColours(std::span<const std::uint32_t> colours) {
    if (colours.size() < channelsPerColour) return std::nullopt;
    const auto channel = [&](std::size_t i) {
        return static_cast<float>(std::min(colours[i], channelMaximum)) / float(channelMaximum);
    };
    return QColor::fromRgbF(channel(0), channel(1), channel(2));
}

}  // namespace pelmora::platform
