/*
 * Draws a pill-shaped symbol-and-word button at the right end of its widget and runs a stored
 * callback when a left click both starts and ends inside that pill. The pill's size comes from the
 * font and the window feedback metrics, and capsuleRect places it, so painting, hover and clicks
 * all share one rectangle. Hover reports are narrowed to that rectangle and passed to setHovered,
 * which animates hoverProgress_ between 0 and 1; paintEvent uses that progress for both the fill's
 * opacity and the blend of the ink colour.
 */
#include "editor/window/TitlebarFeedbackButton.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "editor/window/WindowMetrics.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::window::feedback;
using platform::ViewPalette;

namespace {

constexpr const char* symbolName = "bubble.left.and.text.bubble.right";

// Linear blend per channel, alpha included: t = 0 gives a, t = 1 gives b, and t = 0.5 gives the
// midpoint of each channel.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

TitlebarFeedbackButton::TitlebarFeedbackButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    setFont(platform::ViewFonts::system(m::textSize));
    setToolTip(QString::fromUtf8(helpText));
    setAccessibleName(QString::fromUtf8(title));
    setCursor(Qt::ArrowCursor);
    auto* hover = new platform::HoverTracker(this);
    // Leaving the widget clears the hover; entering sets it only when the pointer is already over
    // the pill, not over the trailing space.
    connect(hover, &platform::HoverTracker::hoveredChanged, this, [this, hover](bool) {
        setHovered(hover->isHovered() && capsuleRect().contains(hover->position()));
    });
    connect(hover, &platform::HoverTracker::moved, this,
            [this](QPointF at) { setHovered(capsuleRect().contains(at)); });
}

QSizeF TitlebarFeedbackButton::capsuleSize() const {
    const QFontMetricsF fm(font());
    const double label = platform::Symbols::boxSize(m::symbolSize) + m::symbolGap +
                         fm.horizontalAdvance(QString::fromUtf8(title));
    // Rounded up so the pill has a whole-pixel size; a label 70.3 wide plus 2 × 8 padding gives
    // 87.
    return {std::ceil(label + 2 * m::sidePadding), std::ceil(fm.height() + 2 * m::verticalPadding)};
}

QSize TitlebarFeedbackButton::sizeHint() const {
    return {int(capsuleSize().width() + m::trailingSpace), int(m::height)};
}

QRectF TitlebarFeedbackButton::capsuleRect() const {
    const QSizeF size = capsuleSize();
    // The pill is right-aligned with trailingSpace (10) after it and centred vertically: in a 120
    // × 28 widget, an 87 × 21 pill starts at x = 23 and y = 3.5.
    return {width() - m::trailingSpace - size.width(), (height() - size.height()) / 2, size.width(), size.height()};
}

void TitlebarFeedbackButton::setHovered(bool hovered) {
    // Unchanged state returns early, so pointer moves inside the pill don't restart the fade.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    if (hoverFade_) hoverFade_->stop();
    // The fade starts from the current progress, so reversing halfway continues from there instead
    // of jumping.
    hoverFade_ = platform::Motion::animate(this, hoverProgress_, hovered ? 1.0 : 0.0, metrics::feedbackTiming(),
                                           [this](const QVariant& value) {
                                               hoverProgress_ = value.toDouble();
                                               update();
                                           });
    // Clears the pointer once the animation object is destroyed, so a later call doesn't stop a
    // deleted animation.
    if (hoverFade_) connect(hoverFade_, &QObject::destroyed, this, [this] { hoverFade_ = nullptr; });
}

void TitlebarFeedbackButton::paintEvent(QPaintEvent*) {
    const ViewPalette colours = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    // At zero progress no fill is drawn; a radius of half the height gives the pill its round
    // ends.
    if (hoverProgress_ > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::withOpacity(colours.primary, m::hoverFill * hoverProgress_));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
    const QColor ink = mix(colours.secondary, colours.primary, hoverProgress_);
    const double symbolBox = platform::Symbols::boxSize(m::symbolSize);
    const QRectF symbolFrame(capsule.left() + m::sidePadding, capsule.center().y() - symbolBox / 2, symbolBox, symbolBox);
    platform::Symbols::draw(p, symbolName, symbolFrame, {m::symbolSize, platform::FontWeight::regular, ink, {}});
    p.setPen(ink);
    p.setFont(font());
    const QRectF textFrame(symbolFrame.right() + m::symbolGap, capsule.top(),
                           capsule.right() - m::sidePadding - symbolFrame.right() - m::symbolGap, capsule.height());
    p.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromUtf8(title));
}

void TitlebarFeedbackButton::mousePressEvent(QMouseEvent* event) {
    // Presses outside the pill are ignored, so they go on to the parent widget.
    pressed_ = event->button() == Qt::LeftButton && capsuleRect().contains(event->position());
    if (!pressed_) event->ignore();
}

void TitlebarFeedbackButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the press and the release both with the left button inside the pill; pressed_
    // is cleared either way.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && capsuleRect().contains(event->position());
    pressed_ = false;
    if (clicked && action_) action_();
}

}  // namespace pelmora
