/*
 * Draws a small on/off switch: the label on the left, with a rounded track and its white knob
 * flush against the widget's right edge. A click only emits flipped with the opposite of the
 * current state. The owner then calls setOn, which stores the state and eases knob_ between 0 and
 * 1. paintEvent reads knob_ both for the knob's position and for the track's colour, blending from
 * the faint off fill to the accent colour.
 */
#include "editor/panels/MiniSwitch.h"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::ViewPalette;

namespace {

namespace m {
constexpr double labelGap = 6;
constexpr double trackWidth = 26;
constexpr double trackHeight = 15;
constexpr double knobInset = 1.5;
constexpr double offFill = 0.14;
constexpr double knobBorder = 0.18;
constexpr double slideSeconds = 0.15;
}  // namespace m

}  // namespace

MiniSwitch::MiniSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    // isOn_ is left unchanged here, so the switch stays as it was unless the owner answers with
    // setOn.
    connect(this, &QAbstractButton::clicked, this, [this] { emit flipped(!isOn_); });
}

void MiniSwitch::setOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    // Stopping the running slide first leaves only one animation writing knob_, and the new one
    // starts from wherever the knob is.
    if (slide_) slide_->stop();
    slide_ = platform::Motion::animate(this, knob_, on ? 1.0 : 0.0, platform::Timing::easeOut(m::slideSeconds),
                                       [this](const QVariant& v) {
                                           knob_ = v.toDouble();
                                           update();
                                       });
}

QSize MiniSwitch::sizeHint() const {
    const QFontMetricsF metrics(font());
    // A label 40.3 wide gives 41 + 6 + 26, so a width of 73.
    const double width = std::ceil(metrics.horizontalAdvance(text())) + m::labelGap + m::trackWidth;
    return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), m::trackHeight)))};
}

QRectF MiniSwitch::trackRect() const {
    // The track's left edge sits trackWidth in from the right edge, and the track is centred
    // vertically, however tall the widget is.
    return {width() - m::trackWidth, (height() - m::trackHeight) / 2, m::trackWidth, m::trackHeight};
}

void MiniSwitch::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(isEnabled() ? colors.primary : colors.tertiary);
    // The label's box ends one labelGap before the track, so long text cannot run under it.
    p.drawText(QRectF(0, 0, trackRect().left() - m::labelGap, height()), Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track = trackRect();
    const double radius = track.height() / 2;
    const QColor off = ViewPalette::withOpacity(colors.primary, m::offFill);
    const QColor on = colors.accent;
    // Each colour channel is blended linearly by knob_; halfway through the slide, every channel
    // sits midway between the off and on values.
    const auto mix = [this](double a, double b) { return a + (b - a) * knob_; };
    const QColor fill = QColor::fromRgbF(float(mix(off.redF(), on.redF())), float(mix(off.greenF(), on.greenF())),
                                         float(mix(off.blueF(), on.blueF())), float(mix(off.alphaF(), on.alphaF())));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const double side = track.height() - 2 * m::knobInset;
    // The knob travels width minus height, 11 here. With a diameter of 15 − 3 = 12, at knob_ 1 its
    // right edge lies 1.5 inside the track's right end, matching the inset on the left.
    const double left = track.left() + m::knobInset + knob_ * (track.width() - track.height());
    p.setBrush(Qt::white);
    p.setPen(QPen(ViewPalette::withOpacity(Qt::black, m::knobBorder), 0.5));
    p.drawEllipse(QRectF(left, track.top() + m::knobInset, side, side));
}

}  // namespace pelmora
