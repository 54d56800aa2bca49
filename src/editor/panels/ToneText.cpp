/*
 * Draws a single text line or a wrapping paragraph in one palette tone, optionally led by a
 * symbol, and reports sizes that match what it paints. Setters that change the size call
 * updateGeometry, so layouts ask sizeHint and heightForWidth again. paintEvent resolves the tone
 * to a palette colour on every paint, so light and dark follow without any stored colour. Text
 * changes go through the TextChange member: setText hands it the outgoing text before replacing
 * it, and paintEvent lets it decide which strings to draw and at what vertical offset.
 */
#include "editor/panels/ToneText.h"

#include <cmath>

#include <QPainter>

#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace {
// Room between the symbol's box and the text; symbolSpace and paintEvent both add it, so the
// measured and the drawn layout agree.
constexpr double symbolGap = 4;
// Shared by heightForWidth and the wrapping branch of paintEvent, so the measured paragraph and
// the drawn one break their lines the same way.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}  // namespace

ToneText::ToneText(const QString& text, const QFont& font, Tone tone, QWidget* parent)
    : QWidget(parent), text_(text), tone_(tone) {
    setFont(font);
    // Fixed until setWraps switches to a policy that follows the offered width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToneText::setText(const QString& text) {
    // An unchanged text starts no transition and causes no relayout.
    if (text == text_) return;
    // A paragraph changes at once: only a line has a place to roll or fade in.
    change_.start(this, wraps_ ? QString() : text_);
    text_ = text;
    updateGeometry();
    update();
}

void ToneText::setChange(Change change, const platform::Timing& timing) { change_.setKind(change, timing); }

void ToneText::setTone(Tone tone) {
    tone_ = tone;
    update();
}

void ToneText::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void ToneText::setWraps(bool wraps) {
    wraps_ = wraps;
    // A paragraph takes the width it is offered and as many lines as that width needs.
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

double ToneText::symbolSpace() const {
    return symbol_.empty() ? 0 : platform::Symbols::boxSize(font().pixelSize()) + symbolGap;
}

QSize ToneText::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = symbolSpace() + metrics.horizontalAdvance(text_);
    // A paragraph's ideal width is its whole text on one line, and its ideal height is its height
    // at that width. The Preferred policy lets a layout give it less width, and heightForWidth
    // then adds lines.
    if (wraps_) return {int(std::ceil(width)), heightForWidth(int(std::ceil(width)))};
    return {int(std::ceil(width)), int(std::ceil(metrics.height()))};
}

// A paragraph may shrink to zero width but always keeps one line's height; a line never shrinks
// below its ideal size.
QSize ToneText::minimumSizeHint() const { return wraps_ ? QSize(0, QFontMetrics(font()).height()) : sizeHint(); }

int ToneText::heightForWidth(int width) const {
    // A single line is one line tall whatever width it is given.
    if (!wraps_) return sizeHint().height();
    const QFontMetricsF metrics(font());
    // The box is 1e6 pixels tall, so only the width and the text limit the measured height.
    return int(std::ceil(metrics.boundingRect(QRectF(0, 0, width, 1e6), wrapFlags, text_).height()));
}

void ToneText::paintEvent(QPaintEvent*) {
    const auto colors = platform::ViewPalette::from(palette());
    // Primary maps to the palette's primary, accent to its accent text colour, and every other
    // tone (secondary) to secondary.
    const QColor color = tone_ == Tone::primary ? colors.primary : tone_ == Tone::accent ? colors.accentText : colors.secondary;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QRectF area = rect();
    if (!symbol_.empty()) {
        const double side = platform::Symbols::boxSize(font().pixelSize());
        platform::SymbolStyle style;
        style.pointSize = font().pixelSize();
        style.primary = color;
        // The symbol is centred in a box at the left edge, halfway down; the text area then starts
        // after that box and the gap.
        platform::Symbols::draw(p, symbol_, QPointF(side / 2, height() / 2.0), style);
        area.setLeft(side + symbolGap);
    }
    p.setFont(font());
    p.setPen(color);
    const int flags = wraps_ ? wrapFlags : int(Qt::AlignLeft | Qt::AlignVCenter);
    // change_ decides which strings to draw and at which dy. Each string is drawn in the same area
    // shifted down by dy, with the same flags and colour.
    change_.draw(p, text_, area.height(), [&](const QString& text, double dy) {
        p.drawText(area.translated(0, dy), flags, text);
    });
}

}  // namespace pelmora
