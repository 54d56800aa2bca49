#pragma once

#include <optional>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

class QPalette;

namespace pelmora {

namespace platform {
struct TrayPanel;
}

// The tray icon: three corner marks of a picture frame, a four-pointed star in the open
// corner and two rings with a dot in each. It is a mask: only the coverage of the drawing
// counts. It is painted in one colour, ringed by a second where the panel's look is unknown.

// The drawing at `scale` pixels per point, 18 × 18 points, as the alpha of an otherwise
// black image. The alpha is 0 or 255 only: an XEmbed tray dithers partial alpha into a
// checkered blot, so a pixel is in when the drawing covers at least half of it. The star's
// two outer tips fall 0.35 points outside and are cut off.
QImage menuBarIconMask(qreal scale);

// The foreground of a panel drawn with `palette`: its window text, fully opaque.
QColor menuBarIconTint(const QPalette& palette);

// How the icon is painted for one panel.
struct MenuBarIconLook {
    // The drawing's colour (its alpha ignored).
    QColor tint;
    // A ring around the drawing, of the opposite lightness, where nothing says what the panel
    // looks like: the tint alone may vanish on it.
    std::optional<QColor> outline = std::nullopt;
    // The symbolic icon's name in the icon theme, handed to a host that recolours it; empty
    // when there is none to hand.
    QString themeName = {};

    bool operator==(const MenuBarIconLook&) const = default;
};

// The name of the symbolic icon the application installs into the icon theme.
QString menuBarIconThemeName();

// The look for `panel` under the application's `palette`. An XEmbed tray that announces its
// foreground gets the drawing in that colour; otherwise the drawing takes the application's
// foreground with an outline, and a StatusNotifier host is also handed the symbolic theme
// icon when `themeHasSymbolicIcon`.
MenuBarIconLook menuBarIconLook(const platform::TrayPanel& panel, const QPalette& palette,
                                bool themeHasSymbolicIcon);

// The outline that reads where `tint` does not: black or white, whichever differs more.
QColor menuBarIconOutline(const QColor& tint);

// The icon's pixels at `scale`: the mask in the tint, ringed by the outline (when there is
// one) one device pixel wide at scale 1 and two at scale 2. Every pixel is opaque or clear.
QImage menuBarIconPicture(qreal scale, const MenuBarIconLook& look);

// The icon for the tray: drawn afresh at whatever size is asked, so no scaling blurs the
// crisp mask; named after the symbolic theme icon when the look has one.
QIcon menuBarIcon(const MenuBarIconLook& look);

// What assistive technology reads for the icon: the application's display name.
QString menuBarIconDescription();

}  // namespace pelmora
