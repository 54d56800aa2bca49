/*
 * Paints the keyboard focus ring inside a shape or just outside it, and stores as a widget
 * property the margins a control keeps free for a ring drawn outside. The ring's colour and inset
 * depend on the ground it stands on. The toolkit helper paints over a framed control only while
 * that control has the focus.
 */
#include "kit/FocusRing.h"

#include <algorithm>

#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::focusRing;
using platform::ViewPalette;

namespace {
constexpr const char* roomProperty = "pelmoraFocusRingRoom";
}  // namespace

void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const ViewPalette& colors,
                    FocusRingGround ground) {
    const bool onAccent = ground == FocusRingGround::accent;
    const QColor color = onAccent ? ViewPalette::withOpacity(colors.onAccent, m::onAccentOpacity)
                                  : ViewPalette::withOpacity(colors.accent, m::opacity);
    // Stroked inside the edge, so the ring never reaches past the shape it marks.
    const double inset = (onAccent ? m::onAccentInset : 0) + m::width / 2;
    // Clamped at zero, so a square shape of radius 0 still gets square corners.
    const double cornerRadius = std::max(0.0, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (ground == FocusRingGround::picture) {
        // The band's centre lies past the ring's inset, the ring's inner half width and half the
        // band's own width, so the band starts where the ring ends and the two strokes touch
        // without overlapping.
        const double band = inset + m::width / 2 + m::pictureBand / 2;
        painter.setPen(QPen(colors.windowBackground, m::pictureBand));
        painter.drawRoundedRect(shape.adjusted(band, band, -band, -band), std::max(0.0, radius - band),
                                std::max(0.0, radius - band));
    }
    painter.setPen(QPen(color, m::width));
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    painter.restore();
}

void paintFocusRingAround(QPainter& painter, const QRectF& shape, double radius, const ViewPalette& colors) {
    // Growing both the shape and its radius by the outset lets the inside-stroked ring fall just
    // outside the original edge.
    paintFocusRing(painter, shape.adjusted(-m::outset, -m::outset, m::outset, m::outset), radius + m::outset, colors);
}

void paintToolkitFocusRing(QWidget& control) {
    if (!control.hasFocus()) return;
    QPainter painter(&control);
    paintFocusRing(painter, QRectF(control.rect()), m::toolkitFrameRadius, ViewPalette::from(control.palette()));
}

QMargins focusRingRoom(const QWidget& control) {
    const QVariant room = control.property(roomProperty);
    return room.isValid() ? room.value<QMargins>() : QMargins();
}

void keepFocusRingRoom(QWidget& control, QMargins room) {
    // Returns early when the margins are unchanged, so updateGeometry and the layout pass it
    // starts run only on a real change.
    if (room == focusRingRoom(control)) return;
    control.setProperty(roomProperty, QVariant::fromValue(room));
    control.updateGeometry();
}

}  // namespace pelmora
