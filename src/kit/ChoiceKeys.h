#pragma once

class QKeyEvent;

namespace pelmora {

// The arrow keys of a group of choices that has the keyboard focus: +1 for Right and Down (the
// next choice), −1 for Left and Up (the one before), 0 for any other key and for keys held
// with Ctrl, Alt or Meta, which are the window's and the desktop's.
int choiceStep(const QKeyEvent& key);

// The choice `step` away from `current` among `count` choices: from none (−1), the first for a
// step forward and the last for a step back; −1 past either end.
int steppedChoice(int current, int step, int count);

}  // namespace pelmora
