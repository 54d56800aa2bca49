/*
 * Paints a floating card: the palette's material fill first, then a thin primary-coloured border
 * stroked just inside the rounded edge.
 */
#include "kit/FloatingCard.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

void drawFloatingCard(QPainter& painter, const QRectF& rect, double radius, const platform::ViewPalette& palette) {
    namespace m = metrics::card;
    palette.paintMaterial(painter, rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = m::borderWidth / 2;
    QPainterPath edge;
    // Inset by half the border width so the stroke lies wholly inside rect; the radius shrinks by
    // the same amount so the corners stay concentric.
    edge.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.setPen(QPen(platform::ViewPalette::withOpacity(palette.primary, m::borderOpacity), m::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.restore();
}

}  // namespace pelmora
