/*
 * Maps an arrow key to a step of +1, −1 or 0 and applies such a step to a choice index among a
 * count of choices, where −1 means no choice.
 */
#include "kit/ChoiceKeys.h"

#include <QKeyEvent>

namespace pelmora {

int choiceStep(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
    switch (key.key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: return 1;
        case Qt::Key_Left:
        case Qt::Key_Up: return -1;
        default: return 0;
    }
}

int steppedChoice(int current, int step, int count) {
    if (step == 0 || count <= 0) return current;
    // With a count of 4, a step back from −1 gives 3, and a step forward from 3 gives 4, which is
    // past the end, so −1.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : current + step;
    return next < 0 || next >= count ? -1 : next;
}

}  // namespace pelmora
