/*
 * Strokes one choice's outline, picking its width and colour from whether it is chosen, and insets
 * the path so the whole line stays within the bounds.
 */
#include "kit/ChoiceOutline.h"

#include <algorithm>

#include <QPainter>
#include <QPen>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

void ChoiceOutline::paint(QPainter& painter, const QRectF& bounds, const platform::ViewPalette& colors) const {
    const double width = isChosen ? metrics::outline::chosenWidth : metrics::outline::faintWidth;
    const QColor color = isChosen ? colors.accent : platform::ViewPalette::withOpacity(colors.primary, faintOpacity);
    // Stroking along the inside: the path runs half a line width in from the edge.
    const QRectF path = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // The radius shrinks by the same half width so the stroke's outer edge keeps the shape's
    // corner; the max stops a small radius from going negative.
    const double radius = std::max(0.0, cornerRadius - width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(path, radius, radius);
    painter.restore();
}

}  // namespace pelmora
