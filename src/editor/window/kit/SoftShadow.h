#pragma once

class QPainter;
class QRectF;

namespace pelmora {

// A blurred drop shadow beneath a rounded rectangle: `opacity` black under the shape, fading
// to nothing across `blur` pixels around its edge, moved `drop` pixels down. Drawn as a stack
// of faint rounded rectangles, which reads as a blur at these small opacities.
void drawSoftShadow(QPainter& painter, const QRectF& shape, double radius, double opacity, double blur, double drop);

}  // namespace pelmora
