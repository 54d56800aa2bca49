// Habits: the look and frame the user keeps choosing. Until they are recorded there is no
// habit, so a new shot opens without a frame and nothing is announced.
#include "editor/model/EditorModel.h"

namespace pelmora {

std::optional<std::string> EditorModel::lookHabit() const { return std::nullopt; }

void EditorModel::applyFrameHabit(qint64 index) {
    auto framed = settings_;
    framed.frame = FrameStyle::none;
    setSettings(framed);
    applyLook(index, false);
}

void EditorModel::announceHabits(qint64, bool) {}

}  // namespace pelmora
