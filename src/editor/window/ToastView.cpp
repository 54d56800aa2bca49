/*
 * Lays out and draws one toast card: its wrapped message on the left, an optional action button on
 * the right and, when the toast has an action, a draining bar along the bottom. Sizes come from
 * the fonts and the toast metrics; layoutParts turns the current size into the message and button
 * rectangles that painting and clicks share. Showing the card starts a linear animation that takes
 * remaining_ from 1 to 0, repainting each step. A left click released on the button runs the
 * action once and dismisses the toast in the model if it is still the current one.
 */
#include "editor/window/ToastView.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "editor/window/OverlayMetrics.h"
#include "kit/FloatingCard.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = overlay::toast;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

QFont messageFont() { return ViewFonts::system(m::textSize); }
QFont buttonFont() { return ViewFonts::system(m::buttonTextSize, platform::FontWeight::medium); }
constexpr int messageFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

ToastView::ToastView(EditorToast toast, EditorModel* model, QWidget* parent)
    : QWidget(parent), toast_(std::move(toast)), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A message without an action never blocks a click on what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !toast_.action);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layoutParts();
}

QSizeF ToastView::buttonSize() const {
    // Zero size when there is no button, so the sizes below add nothing for it.
    if (!hasButton()) return {};
    const QFontMetricsF metrics(buttonFont());
    return {std::ceil(metrics.horizontalAdvance(QString::fromStdString(*toast_.actionTitle)) + 2 * m::buttonPaddingX),
            m::buttonHeight};
}

QSizeF ToastView::messageSize(double width) const {
    const QFontMetricsF metrics(messageFont());
    // Width is clamped to at least 1 so a card narrower than its padding and button still gets a
    // finite wrapped height; the 1e6 height leaves no vertical limit on the wrapping.
    return metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), messageFlags,
                                QString::fromStdString(toast_.text))
        .size();
}

int ToastView::cardHeight(double messageHeight) const {
    // The row is the taller of the rounded-up message and the button, plus vertical padding; the
    // drain bar's height goes below it.
    const double row = 2 * m::paddingY + std::max(std::ceil(messageHeight), buttonSize().height());
    return static_cast<int>(std::ceil(row + (hasDrainBar() ? m::drainHeight : 0)));
}

QSize ToastView::sizeHint() const {
    // A width of 1e6 keeps the message on one line, so the hint is the card's unwrapped width.
    const QSizeF textSize = messageSize(1e6);
    const QSizeF button = buttonSize();
    const double width = 2 * m::paddingX + std::ceil(textSize.width()) + (hasButton() ? m::spacing + button.width() : 0);
    return {static_cast<int>(std::ceil(width)), cardHeight(textSize.height())};
}

int ToastView::heightForWidth(int width) const {
    const double chrome = 2 * m::paddingX + (hasButton() ? m::spacing + buttonSize().width() : 0);
    // The message gets what is left of `width` after the side padding and the button with its
    // spacing.
    return cardHeight(messageSize(width - chrome).height());
}

void ToastView::resizeEvent(QResizeEvent*) { layoutParts(); }

void ToastView::layoutParts() {
    // Before the widget has a size, the hint stands in, so the rectangles are set from
    // construction on.
    const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
    const double rowHeight = size.height() - (hasDrainBar() ? m::drainHeight : 0);
    const QSizeF button = buttonSize();
    const double right = size.width() - m::paddingX;
    // Without a button the edge sits one spacing past `right`, so the message below spans the
    // width minus both side paddings.
    const double buttonLeft = hasButton() ? right - button.width() : right + m::spacing;
    // The button is centred vertically in the row above the drain bar and rounded to a whole
    // pixel.
    button_ = hasButton() ? QRectF(QPointF(buttonLeft, std::round((rowHeight - button.height()) / 2)), button) : QRectF();
    message_ = QRectF(m::paddingX, m::paddingY, buttonLeft - m::spacing - m::paddingX, rowHeight - 2 * m::paddingY);
}

QRectF ToastView::drainRect() const {
    if (!hasDrainBar()) return {};
    // The bar's width follows remaining_: at 0.25 in a 400-wide card it is 100 wide.
    return {0, height() - m::drainHeight, width() * remaining_, m::drainHeight};
}

void ToastView::startDrain() {
    // drained_ makes the drain start at most once per view, even if the card is shown again.
    if (!hasDrainBar() || drained_) return;
    drained_ = true;
    drain_ = platform::Motion::animate(this, 1.0, 0.0, platform::Timing::linear(m::drainMilliseconds / 1000.0),
                                       [this](const QVariant& value) {
                                           remaining_ = value.toDouble();
                                           update();
                                       });
}

void ToastView::pressButton() {
    if (!hasButton() || acted_) return;
    acted_ = true;
    // The id is read before the action runs, so the check below compares against this toast's own
    // id.
    const QUuid id = toast_.id;
    toast_.action();
    // A toast the action put up has another id and keeps its own lifetime.
    if (model_ && model_->toast() && model_->toast()->id == id) model_->dismissToast();
}

void ToastView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startDrain();
}

void ToastView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) update();   // the button follows the window
    QWidget::changeEvent(event);
}

void ToastView::mousePressEvent(QMouseEvent* event) {
    // Only a left press on the button marks it pressed; the repaint shows or clears the press
    // shade.
    pressing_ = event->button() == Qt::LeftButton && button_.contains(event->position());
    update();
}

void ToastView::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = pressing_ && event->button() == Qt::LeftButton && button_.contains(event->position());
    pressing_ = false;
    update();
    if (clicked) pressButton();
}

void ToastView::drawButton(QPainter& p) const {
    const auto colors = ViewPalette::from(palette());
    // Filled in the accent while its window is active, bordered otherwise.
    const bool active = isActiveWindow();
    QPainterPath shape;
    shape.addRoundedRect(button_, m::buttonRadius, m::buttonRadius);
    if (active) {
        p.fillPath(shape, colors.accent);
    } else {
        p.fillPath(shape, ViewPalette::withOpacity(colors.primary, m::buttonFillOpacity));
        // Inset by half a pixel so the 1-pixel stroke falls on whole pixels and stays inside the
        // fill.
        const QRectF edge = button_.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(edge, m::buttonRadius - 0.5, m::buttonRadius - 0.5);
        p.strokePath(outline, QPen(ViewPalette::withOpacity(colors.primary, m::buttonBorderOpacity), 1));
    }
    // The press shade darkens whichever fill was drawn, accent or plain.
    if (pressing_) p.fillPath(shape, QColor::fromRgbF(0, 0, 0, static_cast<float>(m::buttonPressedOpacity)));
    p.setFont(buttonFont());
    p.setPen(active ? colors.onAccent : colors.primary);
    p.drawText(button_, Qt::AlignCenter, QString::fromStdString(*toast_.actionTitle));
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colors = ViewPalette::from(palette());
    const QRectF card(rect());
    // Everything, the drain bar included, stays inside the card's rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(card, m::cornerRadius, m::cornerRadius);
    p.setClipPath(clip);
    drawFloatingCard(p, card, m::cornerRadius, colors);
    p.setFont(messageFont());
    p.setPen(colors.primary);
    p.drawText(message_, messageFlags, QString::fromStdString(toast_.text));
    if (hasButton()) drawButton(p);
    // Painted last, so the bar lies over the card background and the message.
    if (hasDrainBar()) p.fillRect(drainRect(), ViewPalette::withOpacity(colors.accent, m::drainOpacity));
}

}  // namespace pelmora
