#pragma once

class QPainter;
class QRectF;

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// What a focus ring stands on: the window or a control's own plate, a plate filled with the
// accent colour, or a picture of any colours.
enum class FocusRingGround { plain, accent, picture };

// Marks the control that has the keyboard focus: a ring in the accent colour stroked inside the
// edge of `shape`, a rounded rectangle of `radius` (a circle when the radius is half its side),
// as a focused text field draws its border. On an accent-filled plate the ring is drawn in the
// colour that stands on the accent, a little in from the edge; on a picture a band of the
// window colour inside the ring parts it from colours like its own. Either way it still shows.
void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const platform::ViewPalette& colors,
                    FocusRingGround ground = FocusRingGround::plain);

}  // namespace pelmora
