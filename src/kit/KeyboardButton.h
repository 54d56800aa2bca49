#pragma once

class QAbstractButton;

namespace pelmora {

// Makes `button` a stop for Tab that the keyboard presses as this desktop's buttons are
// pressed: Space as the toolkit already does, and Return or Enter at once, taken by the button
// so a dialog's default button does not fire as well. A click leaves the focus where it was.
// The button draws its own focus (see FocusRing.h).
void makeKeyboardButton(QAbstractButton& button);

}  // namespace pelmora
