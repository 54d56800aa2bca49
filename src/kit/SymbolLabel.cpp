/*
 * Measures and draws a label made of an optional mark or symbol and optional text, centred as one
 * block in the rectangle it is given. size and paint use the same widths and gap, so a widget
 * sized from size has room for the label. A mark, a drawing callback, takes precedence over a
 * symbol name, and a symbol with no text uses its larger alone size.
 */
#include "kit/SymbolLabel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "kit/ViewMetrics.h"
#include "platform/ui/Symbols.h"

namespace pelmora {

namespace {

// Text counts only when shown and non-empty, so hidden text adds neither its width nor the gap.
bool hasText(const SymbolLabel& label) { return label.showsText && !label.text.isEmpty(); }

double symbolWidth(const SymbolLabel& label) {
    if (label.mark) return label.markSide;
    if (label.symbol.empty()) return 0;
    if (!hasText(label)) return metrics::bar::symbolAloneWidth;
    return platform::Symbols::boxSize(metrics::bar::symbolPointSize);
}

double symbolPointSize(const SymbolLabel& label) {
    return hasText(label) ? metrics::bar::symbolPointSize : metrics::bar::symbolAlonePointSize;
}

}  // namespace

QSizeF SymbolLabel::size(const QFont& font) const {
    const QFontMetricsF fm(font);
    double width = symbolWidth(*this);
    // The height is the tallest part; a symbol's box comes from its point size.
    double height = mark ? markSide : symbol.empty() ? 0 : platform::Symbols::boxSize(symbolPointSize(*this));
    if (hasText(*this)) {
        // The gap is added only when a mark or symbol precedes the text.
        if (!symbol.empty() || mark) width += metrics::bar::symbolGap;
        width += fm.horizontalAdvance(text);
        height = std::max(height, fm.height());
    }
    // Both are rounded up: 57.2 by 16.4 gives 58 by 17.
    return {std::ceil(width), std::ceil(height)};
}

void SymbolLabel::paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color) const {
    const QSizeF whole = size(font);
    double x = rect.center().x() - whole.width() / 2;
    if (mark) {
        const double textWidth = hasText(*this) ? whole.width() - markSide - metrics::bar::symbolGap : 0;
        // markTrails puts the mark after the text instead of before it.
        const double markLeft = markTrails ? x + whole.width() - markSide : x;
        mark(painter, QRectF(markLeft, rect.center().y() - markSide / 2, markSide, markSide), color);
        if (hasText(*this)) {
            const double textLeft = markTrails ? x : x + markSide + metrics::bar::symbolGap;
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QRectF(textLeft, rect.top(), textWidth + 1, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        return;
    }
    if (!symbol.empty()) {
        const double width = symbolWidth(*this);
        platform::SymbolStyle style;
        style.pointSize = symbolPointSize(*this);
        // The symbol's weight follows the font: semibold from DemiBold up, medium otherwise.
        style.weight = font.weight() >= QFont::DemiBold ? platform::FontWeight::semibold : platform::FontWeight::medium;
        style.primary = color;
        platform::Symbols::draw(painter, symbol, QPointF(x + width / 2, rect.center().y()), style);
        x += width + metrics::bar::symbolGap;
    }
    if (hasText(*this)) {
        painter.setFont(font);
        painter.setPen(color);
        // The text runs to the rectangle's right edge on a single line.
        const QRectF textRect(x, rect.top(), rect.right() - x, rect.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace pelmora
