/*
 * A slider that only reports: left-button presses and drags emit moved with the value under the
 * pointer, and what it shows changes only through setValue, so the owner decides the displayed
 * value. Values run from 0 to 1, and the knob centre travels from half a knob width in from the
 * left edge to half a knob width in from the right edge. sizeHint uses the width given at
 * construction; hit testing and painting use the width actually laid out.
 */
#include "editor/panels/ThinSlider.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::ViewPalette;

namespace {

namespace m {
constexpr double height = 16;
constexpr double trackHeight = 4;
constexpr double trackFill = 0.12;
constexpr double knobSide = 14;
constexpr double knobBorder = 0.2;
}  // namespace m

}  // namespace

ThinSlider::ThinSlider(double width, QWidget* parent) : QWidget(parent), width_(width) {
    // It never takes the keyboard focus, so no key moves it.
    setFocusPolicy(Qt::NoFocus);
}

void ThinSlider::setValue(double value) {
    // NaN or infinity becomes 0 and any other value is clamped, so 1.5 shows as 1.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // An unchanged value causes no repaint.
    if (value == value_) return;
    value_ = value;
    update();
}

QSize ThinSlider::sizeHint() const { return {int(width_), int(m::height)}; }

double ThinSlider::valueAt(QPointF point) const {
    // The knob centre's travel: a 100-wide slider gives 100 - 14 = 86, so a press at x = 50
    // reports (50 - 7) / 86 = 0.5.
    const double travel = width() - m::knobSide;
    // A slider no wider than the knob has no travel and reports 0 instead of dividing by zero or a
    // negative.
    if (travel <= 0) return 0;
    return std::clamp((point.x() - m::knobSide / 2) / travel, 0.0, 1.0);
}

QPointF ThinSlider::knobCentre() const {
    return {m::knobSide / 2 + value_ * (width() - m::knobSide), height() / 2.0};
}

void ThinSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    emit moved(valueAt(event->position()));
}

void ThinSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    emit moved(valueAt(event->position()));
}

void ThinSlider::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF knob = knobCentre();
    // The track reaches half its height past each end of the knob's travel, so its rounded caps
    // are centred under the knob at 0 and at 1.
    const QRectF track(m::knobSide / 2 - m::trackHeight / 2, (height() - m::trackHeight) / 2,
                       width() - m::knobSide + m::trackHeight, m::trackHeight);
    const double radius = m::trackHeight / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::withOpacity(colors.primary, m::trackFill));
    p.drawRoundedRect(track, radius, radius);
    p.setBrush(colors.accent);
    // The accent fill runs from the track's left edge to the knob centre, so the knob covers its
    // end.
    p.drawRoundedRect(QRectF(track.left(), track.top(), knob.x() - track.left(), track.height()), radius, radius);

    p.setBrush(Qt::white);
    p.setPen(QPen(ViewPalette::withOpacity(Qt::black, m::knobBorder), 0.5));
    // The radius is a quarter pixel short, so the 0.5-wide border stays inside the 14-pixel knob
    // box.
    p.drawEllipse(knob, m::knobSide / 2 - 0.25, m::knobSide / 2 - 0.25);
}

}  // namespace pelmora
