/*
 * Draws the tip card: a bulb, the tip's text run and a close glyph in a capsule. layoutParts()
 * places them from left to right around the widget's middle height; it runs at construction and
 * again on every resize. The close button's area, which is wider than its glyph, answers both
 * tooltips and clicks. A left press and release inside that area call onDismiss, and nothing else
 * in the card reacts to the mouse.
 */
#include "editor/window/TipView.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "editor/window/OverlayMetrics.h"
#include "editor/window/TipText.h"
#include "kit/FloatingCard.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = overlay::tip;
using platform::Symbols;
using platform::ViewPalette;

namespace {

QString closeHelp() { return QCoreApplication::translate("TipView", "Hide for this screenshot"); }

}  // namespace

TipView::TipView(EditorTip tip, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), tip_(tip), onDismiss_(std::move(onDismiss)), run_(TipText::run(tip)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    layoutParts();
}

QSize TipView::sizeHint() const {
    // Width adds the padding, bulb, gap, text, gap and close glyph; height is the padding plus the
    // tallest of the three parts. Both are rounded up.
    const double bulb = Symbols::boxSize(m::bulbSize);
    const double close = Symbols::boxSize(m::closeSize);
    const double width = 2 * m::paddingX + bulb + m::spacing + run_.size().width() + m::spacing + close;
    const double height = 2 * m::paddingY + std::max({bulb, close, run_.size().height()});
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void TipView::resizeEvent(QResizeEvent*) { layoutParts(); }

void TipView::layoutParts() {
    const double bulb = Symbols::boxSize(m::bulbSize);
    const double close = Symbols::boxSize(m::closeSize);
    // At construction the widget has no height yet, so the middle is taken from the size hint.
    const double mid = (height() > 0 ? height() : sizeHint().height()) / 2.0;
    double x = m::paddingX;
    bulb_ = QRectF(x, mid - bulb / 2, bulb, bulb);
    x += bulb + m::spacing;
    // Text is placed on a whole-pixel row so the run renders crisply.
    text_ = QRectF(QPointF(x, std::round(mid - run_.size().height() / 2)), run_.size());
    x += run_.size().width() + m::spacing;
    close_ = QRectF(x, mid - close / 2, close, close);
    // Spans from half the gap before the glyph to half the padding after it, over the full height
    // from 0 to twice the middle. For example, a glyph at 200 with a gap of 8 gives an area
    // starting at 196.
    closeButton_ = QRectF(QPointF(close_.left() - m::spacing / 2, 0), QPointF(close_.right() + m::paddingX / 2, 2 * mid));
}

void TipView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colors = ViewPalette::from(palette());
    const QRectF card = QRectF(rect());
    // A radius of half the height rounds the ends into a capsule.
    drawFloatingCard(p, card, card.height() / 2, colors);
    Symbols::draw(p, "lightbulb", bulb_, {m::bulbSize, platform::FontWeight::regular, colors.named(platform::NamedColor::yellow), {}});
    run_.draw(p, text_.topLeft(), colors, colors.primary);
    Symbols::draw(p, "xmark", close_, {m::closeSize, platform::FontWeight::semibold, colors.secondary, {}});
}

// Help shows only over the close area, tied to its rect so it hides when the pointer leaves that
// area. Elsewhere any tip is hidden, and the event is taken either way, so the widget's own
// tooltip never shows.
bool TipView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (closeButton_.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), closeHelp(), this, closeButton_.toAlignedRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void TipView::mousePressEvent(QMouseEvent* event) {
    // Only a left press inside the close area arms a dismiss.
    pressedClose_ = event->button() == Qt::LeftButton && closeButton_.contains(event->position());
}

void TipView::mouseReleaseEvent(QMouseEvent* event) {
    // The release must also land in the close area, so dragging off cancels the dismiss.
    const bool clicked = pressedClose_ && event->button() == Qt::LeftButton && closeButton_.contains(event->position());
    pressedClose_ = false;
    if (clicked && onDismiss_) onDismiss_();
}

}  // namespace pelmora
