#pragma once

#include <functional>
#include <string>

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

namespace pelmora {

// The label of the bar's small controls: a symbol, optionally followed by its name. With the
// name the symbol stands at the smaller size beside it; alone it is drawn larger in a frame of
// its own width.
struct SymbolLabel {
    std::string symbol;   // empty for a text-only label
    QString text;
    bool showsText = true;
    // A mark drawn by its owner in place of a named symbol, in a square of `markSide` pixels
    // (the outline of an aspect ratio, a menu's small chevron); with `markTrails` it follows
    // the text.
    std::function<void(QPainter&, const QRectF& square, const QColor&)> mark = {};
    double markSide = 0;
    bool markTrails = false;

    QSizeF size(const QFont& font) const;
    // Draws the label centred in `rect`.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color) const;
};

}  // namespace pelmora
