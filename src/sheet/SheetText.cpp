/*
 * Draws single lines of sheet text in a tone resolved against the palette at paint time, with an
 * optional leading symbol, and animates replaced text through a TextChange. setText hands the old
 * text to change_ before storing the new one. paintEvent then lets change_ call back to draw each
 * text at a vertical offset, placing old and new text by the same rule.
 */
#include "sheet/SheetText.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>

#include "platform/ui/Symbols.h"

namespace pelmora {

using platform::NamedColor;
using platform::ViewPalette;

namespace {

constexpr double symbolGap = 4;

}  // namespace

QColor sheetToneColor(SheetTone tone, const ViewPalette& colors) {
    switch (tone) {
        case SheetTone::primary: return colors.primary;
        case SheetTone::secondary: return colors.secondary;
        case SheetTone::tertiary: return colors.tertiary;
        case SheetTone::orange: return colors.named(NamedColor::orange);
        case SheetTone::green: return colors.named(NamedColor::green);
        case SheetTone::accent: return colors.accentText;
    }
    // Reached only for a value outside the enum, which falls back to primary.
    return colors.primary;
}

SheetText::SheetText(QString text, QFont font, SheetTone tone, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), tone_(tone) {
    setFont(font);
    // Height is fixed at the font's line height from sizeHint, while the width may vary.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SheetText::setText(QString text) {
    // A repeat of the same text returns early, so no change animation starts.
    if (text == text_) return;
    // The old text goes to change_ before it is replaced, so it can still be drawn while the new
    // one comes in.
    change_.start(this, text_);
    text_ = std::move(text);
    // The width hint depends on the text, so layouts must ask again.
    updateGeometry();
    update();
}

void SheetText::setTone(SheetTone tone) {
    if (tone == tone_) return;
    tone_ = tone;
    update();
}

void SheetText::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void SheetText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

double SheetText::symbolWidth() const {
    if (symbol_.empty()) return 0;
    // The symbol is sized from the font's pixel size when it has one, else its point size, with a
    // 4-unit gap after it.
    return platform::Symbols::boxSize(font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF()) + symbolGap;
}

QSize SheetText::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(symbolWidth() + fm.horizontalAdvance(text_))), int(std::ceil(fm.height()))};
}

// Minimum width 0 lets layouts squeeze the line; paintEvent elides the text to fit instead.
QSize SheetText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SheetText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor color = sheetToneColor(tone_, ViewPalette::from(palette()));
    const QFontMetricsF fm(font());
    const double symbol = symbolWidth();
    const auto placed = [&](const QString& text) {
        // Elides to the width left after the symbol, floored at 0 so a very narrow widget passes
        // no negative width.
        const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0.0, width() - symbol));
        const double whole = symbol + fm.horizontalAdvance(shown);
        double left = 0;
        if (alignment_ & Qt::AlignHCenter) left = (width() - whole) / 2;
        // Alignment uses the elided width plus the symbol, so both move together under centre or
        // right alignment.
        if (alignment_ & Qt::AlignRight) left = width() - whole;
        return std::pair{shown, left};
    };
    if (!symbol_.empty()) {
        platform::SymbolStyle style;
        style.pointSize = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF();
        style.weight = platform::FontWeight::semibold;
        style.primary = color;
        // Placed from the current text's position, so the symbol stays just before it; it is
        // centred in its box minus the gap.
        const double left = placed(text_).second;
        platform::Symbols::draw(p, symbol_, QPointF(left + (symbol - symbolGap) / 2, height() / 2.0), style);
    }
    p.setFont(font());
    p.setPen(color);
    change_.draw(p, text_, height(), [&](const QString& text, double dy) {
        const auto [shown, left] = placed(text);
        // dy comes from change_, shifting old and new text vertically while a change runs.
        p.drawText(QRectF(left + symbol, dy, width() - left - symbol, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);
    });
}

SheetLink::SheetLink(QString text, QFont font, QWidget* parent) : LinkButton(text, parent) {
    setFont(font);
    setReachableByTab(true);
}

}  // namespace pelmora
