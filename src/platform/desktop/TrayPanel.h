#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QColor>

namespace pelmora::platform {

// What the desktop says about the panel that shows the application's tray icon. Read on the
// main thread; none of it is known off X11 or without a session bus.
struct TrayPanel {
    // A StatusNotifier host shows the icon: it may look the icon's name up in the icon theme
    // and colour a symbolic icon for its own panel.
    bool hasStatusNotifierHost = false;
    // An XEmbed tray's foreground colour, when the tray announces its colours.
    std::optional<QColor> foreground;

    bool operator==(const TrayPanel&) const = default;

    // Asks the session bus, then the X server's tray manager.
    static TrayPanel current();
};

// The foreground colour of an XEmbed tray's colour list: four colours (foreground, error,
// warning, success) of three 16-bit channels each. None when the list is shorter than
// one colour.
std::optional<QColor> trayForegroundFromColours(std::span<const std::uint32_t> colours);

}  // namespace pelmora::platform
