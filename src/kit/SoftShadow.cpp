#include "kit/SoftShadow.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace pelmora {

void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const QColor& color, double blur,
                     QPointF offset) {
    if (color.alpha() == 0 || blur <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half-pixel rings, each a little fainter, add up to the colour under the shape itself.
    const int rings = int(std::ceil(blur * 2));
    for (int i = rings; i >= 1; --i) {
        const double grow = i * 0.5 - blur / 2;
        const double weight = 1.0 - double(i) / (rings + 1);
        QColor ring = color;
        ring.setAlphaF(float(color.alphaF() * weight * 2 / (rings + 1)));
        painter.setBrush(ring);
        const QRectF r = shape.translated(offset).adjusted(-grow, -grow, grow, grow);
        const double radius = std::max(0.0, cornerRadius + grow);
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}


namespace {
constexpr int layers = 12;
}

void drawSoftShadow(QPainter& painter, const QRectF& shape, double radius, double opacity, double blur, double drop) {
    if (opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Equal layers from half the blur inside the edge to half outside: together they ramp
    // from the full opacity inside to nothing outside. Each layer's share keeps the
    // composited total at `opacity`.
    const double share = 1.0 - std::pow(1.0 - std::min(opacity, 0.99), 1.0 / layers);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(share)));
    const QRectF base = shape.translated(0, drop);
    for (int i = 0; i < layers; ++i) {
        const double grow = blur * ((i + 0.5) / layers - 0.5);
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        if (r.width() <= 0 || r.height() <= 0) continue;
        const double rr = std::max(0.0, radius + grow);
        QPainterPath path;
        path.addRoundedRect(r, rr, rr);
        painter.drawPath(path);
    }
    painter.restore();
}

}  // namespace pelmora
