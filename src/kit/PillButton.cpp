/*
 * Draws one on/off button as a rounded pill inside a margin kept for its shadow. Two animations
 * are blended when it paints: onLevel_ fades between the off fill and the accent as setOn changes,
 * and pressScale_ springs the whole pill smaller while it is held down. Size, hit testing and
 * painting all go through pillRect, so the margin is counted the same way in each.
 */
#include "kit/PillButton.h"

#include <cmath>

#include <QPainter>

#include "kit/FocusRing.h"
#include "kit/KeyboardButton.h"
#include "kit/SoftShadow.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::pill;
using platform::ViewPalette;

namespace {

QColor mix(const QColor& a, const QColor& b, double t) {
    return platform::Motion::interpolate(a, b, t).value<QColor>();
}

}  // namespace

PillButton::PillButton(SymbolLabel label, QWidget* parent) : QAbstractButton(parent), label_(std::move(label)) {
    setText(label_.text);
    setFont(platform::ViewFonts::system(m::labelSize, platform::FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    makeKeyboardButton(*this);
    // Stops any running press animation first, so a quick press and release never leave two
    // animations writing pressScale_ at once; each new one starts from the current scale.
    const auto springPress = [this](double to) {
        if (press_) press_->stop();
        press_ = platform::Motion::animate(this, pressScale_, to, platform::Timing::springy(m::pressSpring),
                                           [this](const QVariant& v) {
                                               pressScale_ = v.toDouble();
                                               update();
                                           });
    };
    connect(this, &QAbstractButton::pressed, this, [springPress] { springPress(m::buttonPressedScale); });
    connect(this, &QAbstractButton::released, this, [springPress] { springPress(1.0); });
}

void PillButton::setLabel(SymbolLabel label) {
    label_ = std::move(label);
    setText(label_.text);
    updateGeometry();
    update();
}

// Returns early when nothing changes, so a repeated call doesn't restart the fade; otherwise it
// fades from wherever onLevel_ stands, so reversing mid-fade carries on smoothly instead of
// jumping.
void PillButton::setOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    if (fade_) fade_->stop();
    fade_ = platform::Motion::animate(this, onLevel_, on ? 1.0 : 0.0, platform::Timing::easeOut(m::buttonOnSeconds),
                                      [this](const QVariant& v) {
                                          onLevel_ = v.toDouble();
                                          update();
                                      });
}

QRectF PillButton::pillRect() const {
    const double margin = m::shadowRadius;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

// The label width is rounded up before the padding is added (41.3 becomes 42), then twice the
// shadow radius is added for the margin; the int cast truncates the final sum.
QSize PillButton::sizeHint() const {
    const double width = std::ceil(label_.size(font()).width()) + 2 * m::buttonSidePadding;
    return {int(width + 2 * m::shadowRadius), int(m::buttonHeight + 2 * m::shadowRadius)};
}

// Only points on the pill count as hits, so a click in the shadow margin neither presses nor
// toggles the button.
bool PillButton::hitButton(const QPoint& position) const { return pillRect().contains(QPointF(position)); }

void PillButton::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF pill = pillRect();
    p.save();
    p.translate(pill.center());
    p.scale(pressScale_, pressScale_);
    p.translate(-pill.center());
    // The shadow's opacity scales with onLevel_, so it grows in with the fade and is at zero
    // opacity while the pill is off.
    const QColor shadow = ViewPalette::withOpacity(colors.accent, m::shadowOpacity * onLevel_);
    paintSoftShadow(p, pill, m::buttonRadius, shadow, m::shadowRadius, {0, m::shadowDrop});
    p.setPen(Qt::NoPen);
    p.setBrush(mix(pillOffFill(colors), colors.accent, onLevel_));
    p.drawRoundedRect(pill, m::buttonRadius, m::buttonRadius);
    // As on the window's buttons: the accent ring on the faint fill, the colour on the accent
    // a little in from the edge once the pill is mostly on.
    if (hasFocus()) {
        paintFocusRing(p, pill, m::buttonRadius, colors, onLevel_ > 0.5 ? FocusRingGround::accent : FocusRingGround::plain);
    }
    label_.paint(p, pill, font(), mix(colors.primary, colors.onAccent, onLevel_));
    p.restore();
}

}  // namespace pelmora
