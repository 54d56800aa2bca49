#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace pelmora {

// The tray icon: three corner marks of a picture frame, a four-pointed star in the open
// corner and two rings with a dot in each. It is a mask: only the coverage of the drawing
// counts, and the tray's tint colours it.

// The drawing at `scale` pixels per point, 18 × 18 points, as coverage in the alpha of
// an otherwise black image. The star's two outer tips fall 0.35 points outside and are
// cut off.
QImage menuBarIconMask(qreal scale);

// The icon tinted with `tint`, at scale 1 and 2.
QIcon menuBarIcon(const QColor& tint);

// What assistive technology reads for the icon: the application's display name.
QString menuBarIconDescription();

}  // namespace pelmora
