#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QImage;
class QPainter;

namespace pelmora {

// The measures of a preview of `size`, all following its shorter side s: corners of
// 0.025 × s, an outline of s ÷ 400 (at least 1) and checkerboard squares of s ÷ 24 rounded
// (at least 8), so a preview looks the same whatever its pixel size.
struct ExportPreviewMeasures {
    double cornerRadius = 0;
    double outlineWidth = 1;
    double squareSide = 8;
};
ExportPreviewMeasures exportPreviewMeasures(QSizeF size);

// The checkerboard behind a transparent PNG over `rect`: a light ground and dark squares,
// laid from the rectangle's bottom-left corner, which is a dark square. Squares of the top
// row and the right column may reach past the rectangle; the caller clips.
void drawCheckerboard(QPainter& painter, const QRectF& rect);

// The preview of an output: `image` stretched over `rect` inside rounded corners, over the
// checkerboard when `checkerboard` is set, then the outline in `outline` centred on the edge.
// The measures are those of `rect`, so draw at the output's pixel size and scale the painter.
void drawExportPreview(QPainter& painter, bool checkerboard, const QImage& image, const QRectF& rect,
                       const QColor& outline);

}  // namespace pelmora
