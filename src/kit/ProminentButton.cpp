/*
 * Paints a push button as either an accent plate or a bordered plate, chosen at every paint by
 * appearsProminent, which also needs the window to be active; event and changeEvent repaint on
 * activation so the look follows. A label can swap at once with setLabel or cross-fade with
 * changeLabel. changeLabel keeps the outgoing label in leavingLabel_ and drives changeProgress_
 * until the animation's finished signal clears it. An optional key cap sits after the label;
 * sizeHint and paintEvent reserve the same width for it, so the label area shrinks by exactly the
 * cap and its gap.
 */
#include "kit/ProminentButton.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "kit/FocusRing.h"
#include "kit/KeyboardButton.h"
#include "kit/ViewMetrics.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::prominent;
using platform::ViewPalette;

ProminentButton::ProminentButton(SymbolLabel label, bool prominent, QWidget* parent)
    : QPushButton(label.text, parent), label_(std::move(label)), prominent_(prominent) {
    setFont(platform::ViewFonts::system(m::labelSize, platform::FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    makeKeyboardButton(*this);
}

// The window is checked at each call, so a button in an inactive window draws bordered even with
// prominent_ set.
bool ProminentButton::appearsProminent() const { return prominent_ && window()->isActiveWindow(); }

void ProminentButton::setLabel(SymbolLabel label, std::optional<QColor> color) {
    // Ends any running replacement first: the leaving label is dropped and progress set to 1, so
    // setLabel always leaves a settled state.
    if (labelChange_) labelChange_->stop();
    leavingLabel_.reset();
    changeProgress_ = 1;
    label_ = std::move(label);
    labelColor_ = color;
    setText(label_.text);
    updateGeometry();
    update();
}

void ProminentButton::changeLabel(SymbolLabel label, std::optional<QColor> color, const platform::Timing& timing) {
    // The old label and colour are captured before setLabel replaces them. A hidden button keeps
    // the plain swap, with nothing to animate.
    SymbolLabel old = label_;
    const std::optional<QColor> oldColor = labelColor_;
    setLabel(std::move(label), color);
    if (!isVisible()) return;
    leavingLabel_ = std::move(old);
    leavingColor_ = oldColor;
    changeProgress_ = 0;
    labelChange_ = platform::Motion::animate(this, 0.0, 1.0, timing, [this](const QVariant& v) {
        changeProgress_ = v.toDouble();
        update();
    });
    // With no animation returned, the replacement is abandoned and the new label shows settled.
    if (!labelChange_) {
        leavingLabel_.reset();
        changeProgress_ = 1;
        return;
    }
    // Clearing leavingLabel_ on finish is what returns paintEvent to its single-label branch.
    connect(labelChange_, &QVariantAnimation::finished, this, [this] {
        leavingLabel_.reset();
        update();
    });
}

void ProminentButton::setKeycap(std::string key) {
    // The shown text uses this desktop's key names, while the raw key is kept for keycapKey.
    keycap_ = QString::fromStdString(platform::shortcutDisplayText(key));
    keycapKey_ = std::move(key);
    updateGeometry();
    update();
}

QSizeF ProminentButton::keycapSize() const {
    if (keycap_.isEmpty()) return {};
    const QFontMetricsF fm(platform::ViewFonts::system(m::keycapTextSize, platform::FontWeight::medium));
    // The width is never less than the height, so a short cap is square; only text plus padding
    // wider than the height widens it.
    return {std::max(m::keycapHeight, fm.horizontalAdvance(keycap_) + 2 * m::keycapPadding), m::keycapHeight};
}

QSize ProminentButton::sizeHint() const {
    const QSizeF content = label_.size(font());
    const double cap = keycap_.isEmpty() ? 0 : keycapSize().width() + m::keycapGap;
    // The height is fixed. The width is the label, plus the cap and its gap when there is a cap,
    // plus side padding at both ends, rounded up.
    return {int(std::ceil(content.width() + cap + 2 * m::sidePadding)), int(m::height)};
}

bool ProminentButton::event(QEvent* event) {
    // A button inside a window hears of its window's activation only so, not through
    // ActivationChange, and Qt repaints it only when the palette's active and inactive colours
    // differ, which they need not.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) update();
    return QPushButton::event(event);
}

void ProminentButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) update();
}

void ProminentButton::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor labelColor = colors.primary;
    if (appearsProminent()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.accent);
        p.drawRoundedRect(plate, m::radius, m::radius);
        if (isDown()) {
            // Pressed, the accent plate is darkened by a translucent black layer over the same
            // shape.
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
    if (hasFocus()) {
        paintFocusRing(p, plate, m::radius, colors,
                       appearsProminent() ? FocusRingGround::accent : FocusRingGround::plain);
    }
    // An explicit label colour replaces the computed one in both looks; the disabled fade then
    // applies to whichever colour is used.
    if (labelColor_) labelColor = *labelColor_;
    if (!isEnabled()) labelColor = ViewPalette::withOpacity(labelColor, metrics::bar::disabledLabel);
    const double cap = keycap_.isEmpty() ? 0 : keycapSize().width() + m::keycapGap;
    const QRectF content = QRectF(rect()).adjusted(m::sidePadding, 0, -m::sidePadding, 0);
    // The label is centred in the content width less the cap.
    const QRectF labelRect(content.left(), content.top(), content.width() - cap, content.height());
    if (leavingLabel_) {
        // Mid-replacement: the old label goes as the new one grows in about its centre.
        const double shown = std::clamp(changeProgress_, 0.0, 1.0);
        QColor oldColor = leavingColor_.value_or(labelColor);
        if (!isEnabled()) oldColor = ViewPalette::withOpacity(oldColor, metrics::bar::disabledLabel);
        p.setOpacity(1 - shown);
        leavingLabel_->paint(p, labelRect, font(), oldColor);
        p.save();
        p.setOpacity(shown);
        const double scale = m::labelChangeFromScale + (1 - m::labelChangeFromScale) * changeProgress_;
        p.translate(labelRect.center());
        p.scale(scale, scale);
        p.translate(-labelRect.center());
        label_.paint(p, labelRect, font(), labelColor);
        p.restore();
        p.setOpacity(1);
    } else {
        label_.paint(p, labelRect, font(), labelColor);
    }
    // The cap takes the label colour, so it follows prominence, the enabled state and any
    // override.
    if (!keycap_.isEmpty()) paintKeycap(p, labelRect.right() + m::keycapGap, labelColor);
}

void ProminentButton::paintKeycap(QPainter& p, double left, const QColor& color) const {
    const QSizeF size = keycapSize();
    // The cap is vertically centred in the button. Its border, fill and text are each a fixed
    // opacity of the given colour.
    const QRectF cap(left, (height() - size.height()) / 2, size.width(), size.height());
    p.setPen(QPen(ViewPalette::withOpacity(color, m::keycapBorder), 1));
    p.setBrush(ViewPalette::withOpacity(color, m::keycapFill));
    p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), m::keycapRadius, m::keycapRadius);
    p.setFont(platform::ViewFonts::system(m::keycapTextSize, platform::FontWeight::medium));
    p.setPen(ViewPalette::withOpacity(color, m::keycapText));
    p.drawText(cap, Qt::AlignCenter, keycap_);
}

}  // namespace pelmora
