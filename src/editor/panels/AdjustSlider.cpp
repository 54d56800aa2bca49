/*
 * Maps values to horizontal knob positions and back within a ValueRange, and turns left-button
 * drags into clamped value edits. It paints the track, fill and knob into an offscreen layer drawn
 * at a fixed opacity. setValue and write share the clamp and the no-change check, but only write,
 * reached from mouse events, emits valueEdited.
 */
#include "editor/panels/AdjustSlider.h"

#include <algorithm>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "editor/panels/PanelMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::adjust;
using platform::ViewPalette;

AdjustSlider::AdjustSlider(double value, ValueRange range, QWidget* parent)
    : QWidget(parent), value_(range.clamp(value)), range_(range) {
    setFixedHeight(int(m::sliderHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdjustSlider::setValue(double value) {
    const double clamped = range_.clamp(value);
    // An unchanged value skips the repaint.
    if (clamped == value_) return;
    value_ = clamped;
    update();
}

QSize AdjustSlider::sizeHint() const { return {int(m::sliderKnob * 4), int(m::sliderHeight)}; }

QPointF AdjustSlider::knobCentre(double value) const {
    const double half = m::sliderKnob / 2;
    const double travel = std::max(0.0, width() - m::sliderKnob);
    // The centre travels from half a knob in at the left to half a knob in at the right. For
    // example, width 100, knob 20, range 0..10 and value 5 give fraction 0.5 and x = 10 + 0.5 × 80
    // = 50. A zero span keeps the knob at the left.
    const double fraction = range_.span() > 0 ? (range_.clamp(value) - range_.lower) / range_.span() : 0;
    return {half + fraction * travel, height() / 2.0};
}

double AdjustSlider::valueAt(double x) const {
    // This is the inverse of knobCentre. Travel is at least 1, so a slider no wider than its knob
    // never divides by zero, and presses beyond either end clamp to the range's ends.
    const double travel = std::max(1.0, width() - m::sliderKnob);
    const double fraction = std::clamp((x - m::sliderKnob / 2) / travel, 0.0, 1.0);
    return range_.lower + fraction * range_.span();
}

void AdjustSlider::write(double value) {
    const double clamped = range_.clamp(value);
    if (clamped == value_) return;
    value_ = clamped;
    update();
    emit valueEdited(value_);
}

void AdjustSlider::mousePressEvent(QMouseEvent* event) {
    // Presses with other buttons, or on a disabled slider, start no drag.
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    dragging_ = true;
    emit dragChanged(true);
    // dragChanged(true) goes out before the first valueEdited, so listeners know the values that
    // follow come from a drag.
    write(valueAt(event->position().x()));
}

void AdjustSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) write(valueAt(event->position().x()));
}

void AdjustSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    // The release position is written before dragChanged(false), so the last value arrives while
    // the drag still counts as on.
    write(valueAt(event->position().x()));
    dragging_ = false;
    emit dragChanged(false);
}

void AdjustSlider::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    // Drawn whole into a layer first, so the knob hides the track and the opacity applies once.
    const qreal ratio = devicePixelRatioF();
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF knob = knobCentre(value_);
    const double radius = m::sliderTrack / 2;
    // The track spans the knob centres at both ends, widened by one track radius each side so its
    // rounded caps sit under those centres.
    const QRectF track(m::sliderKnob / 2 - radius, knob.y() - radius, width() - m::sliderKnob + m::sliderTrack,
                       m::sliderTrack);
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::withOpacity(colors.primary, m::sliderTrackFill));
    p.drawRoundedRect(track, radius, radius);
    // When disabled, the fill is the primary colour at twice the track's opacity instead of the
    // accent.
    const QColor tint = isEnabled() ? colors.accent : ViewPalette::withOpacity(colors.primary, m::sliderTrackFill * 2);
    p.setBrush(tint);
    // The fill ends one radius past the knob centre, hidden under the knob.
    p.drawRoundedRect(QRectF(track.left(), track.top(), knob.x() - track.left() + radius, track.height()), radius, radius);
    const double k = m::sliderKnob / 2;
    p.setBrush(colors.isDark ? QColor(Qt::lightGray) : QColor(Qt::white));
    p.setPen(QPen(ViewPalette::withOpacity(colors.primary, m::sliderKnobBorder), 0.5));
    p.drawEllipse(knob, k - 0.25, k - 0.25);
    p.end();
    QPainter out(this);
    out.setOpacity(m::sliderOpacity);
    out.drawImage(QPointF(0, 0), layer);
}

}  // namespace pelmora
