#pragma once

#include "platform/ui/Motion.h"

class QVariantAnimation;
class QWidget;

namespace pelmora::platform {

// Shows or hides `widget` with a transition: by default a fade, or any mix of fade, move and
// scale. A widget that comes is shown at once, taking its place in the layout, and enters
// from the transition's away state; one that goes returns to that state and is hidden when
// it gets there, giving its place back then. A change while one runs turns it round from
// where it is. With animations off, or while the widget's window is not on screen, the
// widget is simply shown or hidden. Returns the running change, or null. Main thread only.
QVariantAnimation* fadeVisibility(QWidget* widget, bool shows, const Timing& timing,
                                  const Transition& transition = Transition::opacity());

// The entrance alone, for a widget that is already shown (a page its stack just brought
// forward): it is drawn from the transition's away state into place.
QVariantAnimation* playEntrance(QWidget* widget, const Timing& timing,
                                const Transition& transition = Transition::opacity());

// Whether `widget` is on its way out: still visible, but hidden once its change ends.
bool isFadingOut(const QWidget* widget);
// The change of `widget` while one runs, else null.
QVariantAnimation* visibilityFade(QWidget* widget);
// How present `widget` is drawn: 0 away, 1 fully there (a spring may overshoot); 1 for a
// visible widget at rest, 0 for a hidden one.
double visibilityProgress(const QWidget* widget);

}  // namespace pelmora::platform
