/*
 * Paints a single line of text and a one-pixel separator, both reading their colour from the
 * current view palette on every paint.
 */
#include "editor/panels/PanelText.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "platform/ui/ViewPalette.h"

namespace pelmora {

PanelText::PanelText(QString text, QFont font, Tint tint, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), tint_(std::move(tint)) {
    // The text ignores the mouse, so clicks reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelText::setLetterSpacing(double pixels) {
    font_.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
    // Letter spacing changes the measured width, so the layout is told to ask sizeHint again
    // before the repaint.
    updateGeometry();
    update();
}

QSize PanelText::sizeHint() const {
    const QFontMetricsF fm(font_);
    // Rounded up so the box never cuts off a fraction of the last glyph.
    return {int(std::ceil(fm.horizontalAdvance(text_))), int(std::ceil(fm.height()))};
}

void PanelText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(tint_(platform::ViewPalette::from(palette())));
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

PanelSeparator::PanelSeparator(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelSeparator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), platform::ViewPalette::from(palette()).separator);
}

}  // namespace pelmora
