/*
 * Imitates a blurred shadow by drawing copies of the shape, shifted by `offset`, as rings from the
 * largest and faintest to the smallest and strongest.
 */
#include "editor/window/kit/SoftShadow.h"

#include <cmath>

#include <QPainter>

namespace pelmora {

void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const QColor& color, double blur,
                     QPointF offset) {
    // Nothing is drawn for a fully transparent colour or a blur of zero or less.
    if (color.alpha() == 0 || blur <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half-pixel rings, each a little fainter, add up to the colour under the shape itself.
    const int rings = int(std::ceil(blur * 2));
    for (int i = rings; i >= 1; --i) {
        // Rings step by half a pixel inward from blur/2 outside the shape: blur 3 gives 6 rings
        // growing from 1.5 down to -1.
        const double grow = i * 0.5 - blur / 2;
        const double weight = 1.0 - double(i) / (rings + 1);
        QColor ring = color;
        // For blur 3 the weights run from 1/7 outside to 6/7 inside; scaled by 2/7, the ring
        // alphas add up to 6/7 of the colour's.
        ring.setAlphaF(float(color.alphaF() * weight * 2 / (rings + 1)));
        painter.setBrush(ring);
        const QRectF r = shape.translated(offset).adjusted(-grow, -grow, grow, grow);
        // Clamped at zero for rings that shrink the shape past its corner radius.
        const double radius = std::max(0.0, cornerRadius + grow);
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}

}  // namespace pelmora
