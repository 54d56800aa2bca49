#pragma once

#include <functional>

#include "platform/ui/Motion.h"

class QVariantAnimation;
class QWidget;

namespace pelmora::platform {

// What the layout around a widget that comes or goes does. `atOnce`: the widget takes its
// whole place as it starts coming and keeps it until it has gone. `follows`: the height it
// takes grows from nothing as it comes and shrinks to nothing as it goes, on the change's
// timing, so what lies below moves instead of jumping; meanwhile the widget is drawn as it
// looks at its full height, cut off at the height it has.
enum class Room { atOnce, follows };

// Shows or hides `widget` with a transition: by default a fade, or any mix of fade, move and
// scale. A widget that comes is shown at once and enters from the transition's away state;
// one that goes returns to that state and is hidden when it gets there. A change while one
// runs turns it round from where it is. With animations off, or while the widget's window is
// not on screen, the widget is simply shown or hidden. Returns the running change, or null.
// Main thread only.
QVariantAnimation* fadeVisibility(QWidget* widget, bool shows, const Timing& timing,
                                  const Transition& transition = Transition::opacity(), Room room = Room::atOnce);

// Runs `change`, which returns the height `widget` is to take in its layout, and moves the
// widget there on `timing` from the height it had, holding it at each step; at the end the
// layout sizes it freely again. Its content is laid out in the height it is given. A change
// while one runs starts from where that one is. With animations off, or off screen, the
// change shows at once. Returns the running change, or null.
QVariantAnimation* animateHeight(QWidget* widget, const Timing& timing, const std::function<int()>& change);
// The height change of `widget` while one runs, else null.
QVariantAnimation* heightChange(QWidget* widget);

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
