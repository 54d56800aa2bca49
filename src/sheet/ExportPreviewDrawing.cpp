/*
 * Sizes and paints an export preview. exportPreviewMeasures derives the corner, outline and square
 * sizes from the shorter side. drawCheckerboard tiles the ground. drawExportPreview clips the
 * checkerboard and the image to rounded corners, then strokes the outline unclipped.
 */
#include "sheet/ExportPreviewDrawing.h"

#include <algorithm>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/geometry/Rounding.h"

namespace pelmora {

namespace {

constexpr double cornerShare = 0.025;
constexpr double outlineDivisor = 400;
constexpr double squaresAcross = 24;
constexpr double smallestSquare = 8;
constexpr double groundLevel = 0.93;
constexpr double squareLevel = 0.82;

QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

}  // namespace

ExportPreviewMeasures exportPreviewMeasures(QSizeF size) {
    // The shorter side is clamped to 0. E.g. 1600 × 900 gives corners of 22.5, an outline of 2.25
    // and squares of round(37.5) = 38; 100 × 100 gives 2.5, 1 and 8.
    const double shorter = std::max(0.0, std::min(size.width(), size.height()));
    return {cornerShare * shorter, std::max(shorter / outlineDivisor, 1.0),
            std::max(platform::roundHalfAway(shorter / squaresAcross), smallestSquare)};
}

void drawCheckerboard(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, grey(groundLevel));
    // A non-positive or NaN side gets the ground only.
    if (!(rect.height() > 0) || !(rect.width() > 0)) return;
    const double side = exportPreviewMeasures(rect.size()).squareSide;
    const QColor dark = grey(squareLevel);
    // Rows count up from the bottom edge, where the first square of the first row is dark.
    for (int row = 0; row * side < rect.height(); ++row) {
        const double top = rect.bottom() - (row + 1) * side;
        // Odd rows start one square in, so dark squares alternate; row 0 starts dark at the
        // bottom-left.
        for (double x = row % 2 ? side : 0; x < rect.width(); x += 2 * side) {
            painter.fillRect(QRectF(rect.left() + x, top, side, side), dark);
        }
    }
}

void drawExportPreview(QPainter& painter, bool checkerboard, const QImage& image, const QRectF& rect,
                       const QColor& outline) {
    const ExportPreviewMeasures measures = exportPreviewMeasures(rect.size());
    QPainterPath shape;
    shape.addRoundedRect(rect, measures.cornerRadius, measures.cornerRadius);

    painter.save();
    // Intersecting keeps any clip the caller set, such as the box's rounded ground.
    painter.setClipPath(shape, Qt::IntersectClip);
    if (checkerboard) drawCheckerboard(painter, rect);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, image);
    }
    painter.restore();

    // Drawn after the clip is gone, so only its inner half lies over the picture.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, measures.outlineWidth));
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace pelmora
