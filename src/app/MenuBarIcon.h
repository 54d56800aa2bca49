#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

class QPalette;

namespace pelmora {

// The tray icon: three corner marks of a picture frame, a four-pointed star in the open
// corner and two rings with a dot in each. It is a mask: only the coverage of the drawing
// counts, and it is painted in the panel's foreground colour.

// The drawing at `scale` pixels per point, 18 × 18 points, as the alpha of an otherwise
// black image. The alpha is 0 or 255 only: an XEmbed tray dithers partial alpha into a
// checkered blot, so a pixel is in when the drawing covers at least half of it. The star's
// two outer tips fall 0.35 points outside and are cut off.
QImage menuBarIconMask(qreal scale);

// The foreground of a panel drawn with `palette`: its window text, fully opaque. Linux has
// no template images, so this is the colour the icon is painted in.
QColor menuBarIconTint(const QPalette& palette);

// The icon painted in `tint` (its alpha ignored), at scale 1 and 2.
QIcon menuBarIcon(const QColor& tint);

// What assistive technology reads for the icon: the application's display name.
QString menuBarIconDescription();

}  // namespace pelmora
