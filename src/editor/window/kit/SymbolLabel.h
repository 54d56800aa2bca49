#pragma once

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

    QSizeF size(const QFont& font) const;
    // Draws the label centred in `rect`.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color) const;
};

}  // namespace pelmora
