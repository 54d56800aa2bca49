/*
 * Lays mode buttons out in a padded row of fixed size, and paints a translucent rounded fill
 * behind them with a border just inside its edge.
 */
#include "kit/ModeTrough.h"

#include <QHBoxLayout>
#include <QPainter>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::trough;
using platform::ViewPalette;

ModeTrough::ModeTrough(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setSpacing(int(m::gap));
    row_->setContentsMargins(int(m::padding), int(m::padding), int(m::padding), int(m::padding));
    // SetFixedSize makes the trough take exactly its row's size hint, so it grows and shrinks with
    // the buttons it holds.
    row_->setSizeConstraint(QLayout::SetFixedSize);
}

void ModeTrough::addButton(QWidget* button) { row_->addWidget(button, 0, Qt::AlignVCenter); }

void ModeTrough::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    // The fill is drawn without a pen, so it reaches the exact edge, and the border drawn after it
    // lies on top.
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::withOpacity(colors.primary, m::fill));
    p.drawRoundedRect(shape, m::radius, m::radius);
    // The border lies inside the edge: the shape inset by half the line.
    const double half = m::borderWidth / 2;
    QPen border(ViewPalette::withOpacity(colors.primary, m::border), m::borderWidth, Qt::SolidLine, Qt::FlatCap,
                Qt::MiterJoin);
    border.setMiterLimit(10);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shape.adjusted(half, half, -half, -half), m::radius - half, m::radius - half);
}

}  // namespace pelmora
