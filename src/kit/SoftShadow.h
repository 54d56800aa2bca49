#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pelmora {

// A blurred shadow under a rounded rectangle, drawn as rings that fade outwards: `blur` is the
// shadow's radius in pixels, `offset` moves it. Used under small controls.
void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const QColor& color, double blur,
                     QPointF offset);

// A blurred drop shadow beneath a rounded rectangle: `opacity` black under the shape, fading
// to nothing across `blur` pixels around its edge, moved `drop` pixels down. Drawn as a stack
// of faint rounded rectangles, which reads as a blur at these small opacities. Used under cards.
void drawSoftShadow(QPainter& painter, const QRectF& shape, double radius, double opacity, double blur, double drop);

}  // namespace pelmora
