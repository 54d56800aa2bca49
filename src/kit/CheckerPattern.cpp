/*
 * Fills an area with the light colour, then draws dark squares on alternating cells so that each
 * row is offset by one. The square's side is either fixed or a third of the height. The widget
 * paints itself with its stored settings, and the static paint also works on any other painter.
 */
#include "kit/CheckerPattern.h"

#include <cmath>

#include <QPainter>

#include "kit/ViewMetrics.h"

namespace pelmora {

CheckerPattern::CheckerPattern(Square square, QColor light, QColor dark, QWidget* parent)
    : QWidget(parent), square_(square), light_(light), dark_(dark) {}

namespace {

QColor whiteLevel(double level) {
    const auto l = float(level);
    return QColor::fromRgbF(l, l, l);
}

}  // namespace

QColor CheckerPattern::stageLight() { return whiteLevel(metrics::checker::stageLightLevel); }
QColor CheckerPattern::stageDark() { return whiteLevel(metrics::checker::stageDarkLevel); }
QColor CheckerPattern::swatchDark() { return whiteLevel(metrics::checker::swatchDarkLevel); }

void CheckerPattern::paint(QPainter& painter, QSizeF size, Square square, const QColor& light, const QColor& dark) {
    painter.fillRect(QRectF(QPointF(0, 0), size), light);
    const bool third = square.kind == Square::Kind::thirdOfHeight;
    const double side = third ? size.height() / 3 : square.side;
    // A zero, negative, NaN or infinite side leaves only the light fill, which also keeps the row
    // and column counts finite.
    if (!(side > 0) || !std::isfinite(side)) return;
    // With thirdOfHeight a height of 30 gives side 10 and exactly 3 rows; otherwise the counts
    // round up and the clip trims the last partial squares.
    const long rows = third ? 3 : long(std::ceil(size.height() / side));
    const long columns = long(std::ceil(size.width() / side));
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    for (long r = 0; r < rows; ++r) {
        // Even rows start at column 1 and odd rows at column 0, so the top-left square stays
        // light.
        for (long c = (r % 2 == 0) ? 1 : 0; c < columns; c += 2) {
            painter.fillRect(QRectF(c * side, r * side, side, side), dark);
        }
    }
    painter.restore();
}

void CheckerPattern::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size(), square_, light_, dark_);
}

}  // namespace pelmora
