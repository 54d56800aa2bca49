/*
 * Two bar buttons that keep the kit's plate but paint their own label. Each constructor hands
 * BarButton an empty label so the base draws only the plate, and each paintEvent lets the base
 * paint first and then draws on top in the base's label colour. LeadingBarButton keeps its label
 * in shown_ and draws it from a fixed left inset that its sizeHint also counts. ResetButton draws
 * a symbol stacked over its name, centred in the fixed frame from the adjust metrics.
 */
#include "editor/panels/PanelButtons.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "editor/panels/PanelMetrics.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

using platform::ViewPalette;

LeadingBarButton::LeadingBarButton(Role role, SymbolLabel label, QWidget* parent)
    : BarButton(role, parent), shown_(std::move(label)) {
    // The plate is the kit's; the label is drawn here, so the kit draws none.
    setLabel(SymbolLabel{"", "", false});
    // The base's label is empty, so the accessible name comes from the shown label's text.
    setAccessibleName(shown_.text);
}

QSize LeadingBarButton::sizeHint() const {
    const QSizeF content = shown_.size(font());
    // Icon buttons get no side padding; any other role gets modePadding p on each side, so a label
    // 40 wide hints 40 + 2p.
    const double side = role() == Role::icon ? 0 : metrics::bar::modePadding;
    return {int(std::ceil(content.width() + 2 * side)), int(std::ceil(content.height() + 2 * metrics::bar::verticalPadding))};
}

void LeadingBarButton::paintEvent(QPaintEvent* event) {
    BarButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double side = role() == Role::icon ? 0 : metrics::bar::modePadding;
    const QSizeF content = shown_.size(font());
    // The label box starts at the same inset that sizeHint counts and is only as wide as the
    // label, so any extra width the layout gives stays to the right of the label.
    shown_.paint(p, QRectF(side, 0, content.width(), height()), font(), labelColor(ViewPalette::from(palette())));
}

namespace a = metrics::adjust;

ResetButton::ResetButton(QWidget* parent) : BarButton(Role::icon, parent) {
    setLabel(SymbolLabel{"", "", false});
    setFont(platform::ViewFonts::system(a::resetText, platform::FontWeight::medium));
    setAccessibleName(tr("Reset"));
}

// Fixed 46 by 40 frame from the adjust metrics, whatever the font.
QSize ResetButton::sizeHint() const { return {int(a::resetWidth), int(a::resetHeight)}; }

void ResetButton::paintEvent(QPaintEvent* event) {
    BarButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor color = labelColor(ViewPalette::from(palette()));
    const QFontMetricsF fm(font());
    const double symbol = platform::Symbols::boxSize(a::resetSymbol);
    // The column is the stacked height: the symbol's box, the gap, then one text line; top centres
    // that column in the button's height.
    const double column = symbol + a::resetGap + fm.height();
    const double top = (height() - column) / 2;
    platform::SymbolStyle style;
    style.pointSize = a::resetSymbol;
    style.primary = color;
    // The symbol's centre sits half its box below top, on the button's horizontal centre.
    platform::Symbols::draw(p, "arrow.counterclockwise", QPointF(width() / 2.0, top + symbol / 2), style);
    p.setFont(font());
    p.setPen(color);
    // The name's line starts under the symbol and the gap, and is centred across the full width.
    p.drawText(QRectF(0, top + symbol + a::resetGap, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               tr("Reset"));
}

}  // namespace pelmora
