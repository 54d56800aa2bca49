/*
 * Draws the walkthrough bubble and turns a left click on it into its click action. Its size comes
 * from the tip's text run plus the callout metrics, with a shadow margin on every side; the body
 * sits against the widget's right margin and the tail hangs below it. setTip keeps the old text
 * and starts an animation whose progress_ drives both the fade-out of the old text and the rise of
 * the new one. Painting scales every layer by presence_. A click counts only when the left press
 * and release both land inside the bubble.
 */
#include "editor/window/ShortcutCallout.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "editor/window/OverlayMetrics.h"
#include "editor/window/TipText.h"
#include "kit/SoftShadow.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = overlay::callout;
using platform::Symbols;
using platform::ViewPalette;

QPainterPath calloutTail(const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.center().x(), rect.bottom());
    path.closeSubpath();
    return path;
}

ShortcutCallout::ShortcutCallout(EditorTip tip, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), tip_(tip), onClick_(std::move(onClick)), run_(TipText::run(tip)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tr("See every shortcut"));
    resize(sizeHint());
}

// The margin equals the shadow's blur, so the blurred shadow fits inside the widget.
double ShortcutCallout::shadowMargin() { return m::shadowBlur; }

QSizeF ShortcutCallout::bodySize() const {
    const double symbol = Symbols::boxSize(m::symbolSize);
    // Width is both paddings, the symbol box, the gap and the text, rounded up: with a 14-point
    // symbol box and 100-point text, 20 + 14 + 7 + 100 = 141.
    return {std::ceil(2 * m::paddingX + symbol + m::spacing + run_.size().width()),
            std::ceil(2 * m::paddingY + std::max(symbol, run_.size().height()))};
}

QSize ShortcutCallout::sizeHint() const {
    const QSizeF body = bodySize();
    const double margin = shadowMargin();
    // The tail adds only its height minus the overlap, 6 - 1 = 5, because its top sits inside the
    // body; the margin is added on both sides.
    return {static_cast<int>(body.width() + 2 * margin),
            static_cast<int>(body.height() + m::tailHeight - m::tailOverlap + 2 * margin)};
}

QRectF ShortcutCallout::bodyRect() const {
    const double margin = shadowMargin();
    const QSizeF body = bodySize();
    // Trailing-aligned: the bubble keeps its right end where the widget's margin starts.
    return {QPointF(width() - margin - body.width(), margin), body};
}

QRectF ShortcutCallout::tailRect() const {
    const QRectF body = bodyRect();
    // The tail's right end sits tailTrailing in from the body's right end, and its top starts one
    // overlap above the body's bottom, so no seam shows between them.
    return {body.right() - m::tailTrailing - m::tailWidth, body.bottom() - m::tailOverlap, m::tailWidth, m::tailHeight};
}

QRectF ShortcutCallout::bubbleRect() const { return bodyRect().united(tailRect()); }

void ShortcutCallout::setTip(EditorTip tip) {
    // The same tip again changes nothing and restarts no animation.
    if (tip == tip_) return;
    leaving_ = tip_;
    leavingRun_ = run_;
    tip_ = tip;
    run_ = TipText::run(tip);
    // The widget grows or shrinks to the left: its right edge stays over the button.
    const QRect old = geometry();
    const QSize size = sizeHint();
    // QRect::right() is left + width - 1, so the new left is the old outer right edge minus the
    // new width.
    setGeometry(old.right() + 1 - size.width(), old.top(), size.width(), size.height());
    progress_ = 0;
    // A change still running is stopped so its callback cannot overwrite progress_; its leaving
    // text is replaced at once.
    if (textChange_) textChange_->stop();
    textChange_ = platform::Motion::animate(this, 0.0, 1.0, platform::Timing::easeOut(m::textMilliseconds / 1000.0),
                                            [this](const QVariant& value) {
                                                progress_ = value.toDouble();
                                                // At the end the old text is dropped, so painting
                                                // stops drawing it.
                                                if (progress_ >= 1) leaving_.reset();
                                                update();
                                            });
    update();
}

void ShortcutCallout::setPresence(double presence) {
    presence_ = std::clamp(presence, 0.0, 1.0);
    update();
}

void ShortcutCallout::paintEvent(QPaintEvent*) {
    if (presence_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(presence_);
    const auto colors = ViewPalette::from(palette());
    const QRectF body = bodyRect();
    const QRectF tail = tailRect();

    // One shadow beneath body and tail together.
    drawSoftShadow(p, body, m::cornerRadius, m::shadowOpacity, m::shadowBlur, m::shadowDrop);
    QPainterPath shape;
    shape.addRoundedRect(body, m::cornerRadius, m::cornerRadius);
    // The shadow must not show through the translucent material.
    p.fillPath(shape, colors.windowBackground);
    colors.paintMaterial(p, body, m::cornerRadius);
    QPainterPath edge;
    edge.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), m::cornerRadius - 0.5, m::cornerRadius - 0.5);
    const QColor accent = ViewPalette::withOpacity(colors.accent, m::borderOpacity);
    p.strokePath(edge, QPen(accent, 1));
    p.fillPath(calloutTail(tail), ViewPalette::withOpacity(colors.accent, m::tailOpacity));

    const double symbol = Symbols::boxSize(m::symbolSize);
    Symbols::draw(p, "keyboard", QRectF(body.left() + m::paddingX, body.center().y() - symbol / 2, symbol, symbol),
                  {m::symbolSize, platform::FontWeight::regular, colors.accentText, {}});
    const double textLeft = body.left() + m::paddingX + symbol + m::spacing;
    p.save();
    // The clip keeps the rising and sinking text inside the one-point border.
    p.setClipRect(body.adjusted(1, 1, -1, -1));
    if (leaving_) {
        // Old text fades by 1 - progress and sinks by textRise × progress; at progress 0.5 old and
        // new text are both at half opacity and both 2 points low.
        p.setOpacity(presence_ * (1 - progress_));
        leavingRun_.draw(p, QPointF(textLeft, std::round(body.center().y() - leavingRun_.size().height() / 2) +
                                                  m::textRise * progress_),
                         colors, colors.primary);
    }
    p.setOpacity(presence_ * progress_);
    run_.draw(p, QPointF(textLeft, std::round(body.center().y() - run_.size().height() / 2) + m::textRise * (1 - progress_)),
              colors, colors.primary);
    p.restore();
}

void ShortcutCallout::mousePressEvent(QMouseEvent* event) {
    // Presses outside the bubble, such as in the shadow margin, are ignored and pass on to the
    // widgets beneath.
    pressing_ = event->button() == Qt::LeftButton && bubbleRect().contains(event->position());
    if (!pressing_) event->ignore();
}

void ShortcutCallout::mouseReleaseEvent(QMouseEvent* event) {
    // The release must also land inside, so dragging out of the bubble cancels the click.
    const bool clicked = pressing_ && event->button() == Qt::LeftButton && bubbleRect().contains(event->position());
    pressing_ = false;
    if (clicked && onClick_) onClick_();
}

}  // namespace pelmora
