#pragma once

#include <QMargins>

class QPaintEvent;
class QPainter;
class QRectF;
class QWidget;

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

// The same ring around `shape` instead, a pixel off its edge, for a shape too small or too full
// to carry it inside (a switch, a link's text, a pill group's track). It takes up to
// `metrics::focusRing::outset` on each side, which the control keeps free for it.
void paintFocusRingAround(QPainter& painter, const QRectF& shape, double radius, const platform::ViewPalette& colors);

// Draws the ring inside the edge of one of the toolkit's own framed controls (a text field, a
// combo box) over what the toolkit drew, while it has the focus.
void paintToolkitFocusRing(QWidget& control);

// A toolkit control that wears the focus ring inside its frame's edge while it has the focus.
template <class Control>
class WithFocusRing : public Control {
public:
    using Control::Control;

protected:
    void paintEvent(QPaintEvent* event) override {
        Control::paintEvent(event);
        paintToolkitFocusRing(*this);
    }
};

// The room a control keeps free on each side of its shape for a ring drawn around it; none
// unless the control keeps some. Layouts that line controls up by what they show take it off
// their gaps and margins, so the room changes no distance the eye sees.
QMargins focusRingRoom(const QWidget& control);
void keepFocusRingRoom(QWidget& control, QMargins room);

}  // namespace pelmora
