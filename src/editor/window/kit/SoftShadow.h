#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pelmora {

// A blurred shadow under a rounded rectangle, drawn as rings that fade outwards: `blur` is the
// shadow's radius in pixels, `offset` moves it.
void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const QColor& color, double blur,
                     QPointF offset);

}  // namespace pelmora
