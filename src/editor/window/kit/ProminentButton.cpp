/*
 * Paints a push button as either an accent-filled plate or a bordered plate, with a symbol label
 * and an optional shortcut keycap at its right. The filled look needs both the prominent flag and
 * an active window, so changeEvent repaints on activation changes. The size hint and paintEvent
 * subtract the same keycap width, so the label area and the keycap fit the hinted width.
 */
#include "editor/window/kit/ProminentButton.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include <QEvent>
#include <QPainter>

#include "editor/window/kit/ViewMetrics.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::prominent;
using platform::ViewPalette;

ProminentButton::ProminentButton(SymbolLabel label, bool prominent, QWidget* parent)
    : QPushButton(label.text, parent), label_(std::move(label)), prominent_(prominent) {
    setFont(platform::ViewFonts::system(m::labelSize, platform::FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab focus only: the keyboard can reach the button, but a click does not take focus.
    setFocusPolicy(Qt::TabFocus);
}

bool ProminentButton::appearsProminent() const { return prominent_ && window()->isActiveWindow(); }

void ProminentButton::setLabel(SymbolLabel label, std::optional<QColor> color) {
    label_ = std::move(label);
    labelColor_ = color;
    setText(label_.text);
    // The size hint depends on the label and the keycap, so layouts are told to ask again.
    updateGeometry();
    update();
}

void ProminentButton::setKeycap(QString shortcut) {
    keycap_ = std::move(shortcut);
    updateGeometry();
    update();
}

QSizeF ProminentButton::keycapSize() const {
    if (keycap_.isEmpty()) return {};
    const QFontMetricsF fm(platform::ViewFonts::system(m::keycapTextSize, platform::FontWeight::medium));
    // At least as wide as it is tall, so a one-character shortcut gets a square cap.
    return {std::max(m::keycapHeight, fm.horizontalAdvance(keycap_) + 2 * m::keycapPadding), m::keycapHeight};
}

QSize ProminentButton::sizeHint() const {
    const QSizeF content = label_.size(font());
    const double cap = keycap_.isEmpty() ? 0 : keycapSize().width() + m::keycapGap;
    // Height is fixed at m::height whatever the font; the width is label plus keycap and gap plus
    // padding on both sides, rounded up.
    return {int(std::ceil(content.width() + cap + 2 * m::sidePadding)), int(m::height)};
}

void ProminentButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) update();
}

void ProminentButton::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Inset by half a pixel so the 1-pixel border lands on pixel centres.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor labelColor = colors.primary;
    if (appearsProminent()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.accent);
        p.drawRoundedRect(plate, m::radius, m::radius);
        // When pressed, a translucent black layer over the accent darkens it.
        if (isDown()) {
            p.setBrush(QColor::fromRgbF(0, 0, 0, float(m::pressedDarken)));
            p.drawRoundedRect(plate, m::radius, m::radius);
        }
        labelColor = colors.onAccent;
    } else {
        p.setPen(QPen(ViewPalette::withOpacity(colors.primary, m::borderOpacity), 1));
        p.setBrush(colors.controlBackground);
        p.drawRoundedRect(plate, m::radius, m::radius);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ViewPalette::withOpacity(colors.primary, m::plainFill));
            p.drawRoundedRect(plate, m::radius, m::radius);
        }
    }
    // A colour given to setLabel wins over both looks' label colour; a disabled button then fades
    // whichever colour is used.
    if (labelColor_) labelColor = *labelColor_;
    if (!isEnabled()) labelColor = ViewPalette::withOpacity(labelColor, metrics::bar::disabledLabel);
    const double cap = keycap_.isEmpty() ? 0 : keycapSize().width() + m::keycapGap;
    const QRectF content = QRectF(rect()).adjusted(m::sidePadding, 0, -m::sidePadding, 0);
    const QRectF labelRect(content.left(), content.top(), content.width() - cap, content.height());
    label_.paint(p, labelRect, font(), labelColor);
    // The label area ends the keycap width plus the gap before the content's right edge, so the
    // keycap placed one gap after it ends at the right padding.
    if (!keycap_.isEmpty()) paintKeycap(p, labelRect.right() + m::keycapGap, labelColor);
}

void ProminentButton::paintKeycap(QPainter& p, double left, const QColor& color) const {
    const QSizeF size = keycapSize();
    const QRectF cap(left, (height() - size.height()) / 2, size.width(), size.height());
    // Border, fill and text all derive from the label colour, so the keycap follows the prominent,
    // overridden and disabled colours.
    p.setPen(QPen(ViewPalette::withOpacity(color, m::keycapBorder), 1));
    p.setBrush(ViewPalette::withOpacity(color, m::keycapFill));
    p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), m::keycapRadius, m::keycapRadius);
    p.setFont(platform::ViewFonts::system(m::keycapTextSize, platform::FontWeight::medium));
    p.setPen(ViewPalette::withOpacity(color, m::keycapText));
    p.drawText(cap, Qt::AlignCenter, keycap_);
}

}  // namespace pelmora
