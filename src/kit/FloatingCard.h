#pragma once

class QPainter;
class QRectF;

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// The editor's floating cards (toast and tip): the translucent material in a rounded
// rectangle with a 1-pixel inner border of the primary colour at 8 %.
void drawFloatingCard(QPainter& painter, const QRectF& rect, double radius, const platform::ViewPalette& palette);

}  // namespace pelmora
