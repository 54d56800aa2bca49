/*
 * Paints a vertical rule dividerWidth wide and the given height, centred in whatever space the
 * layout gives it, in the palette's primary colour at dividerOpacity; the fixed size policy holds
 * it at its hint.
 */
#include "kit/BarDivider.h"

#include <cmath>

#include <QPainter>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::bar;
using platform::ViewPalette;

BarDivider::BarDivider(double height, QWidget* parent) : QWidget(parent), height_(height) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BarDivider::sizeHint() const { return {int(m::dividerWidth), int(std::ceil(height_))}; }

void BarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF line((width() - m::dividerWidth) / 2, (height() - height_) / 2, m::dividerWidth, height_);
    p.fillRect(line, ViewPalette::withOpacity(ViewPalette::from(palette()).primary, m::dividerOpacity));
}

}  // namespace pelmora
