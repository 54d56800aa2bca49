// The pins: which parts of the composition were chosen by hand, with the last preset
// choices. Every undo step and the baseline carry them with the settings.
#include "editor/model/EditorModel.h"

namespace pelmora {

EditorPins EditorModel::pins() const {
    return {anglePinned_, backgroundPinned_, lookIndex_, anglePresetIndex_, backgroundPresetIndex_,
            anglesMirrored_};
}

void EditorModel::setPins(const EditorPins& value) {
    setAnglePinned(value.anglePinned);
    setBackgroundPinned(value.backgroundPinned);
    setLookIndexValue(value.lookIndex);
    setAnglePresetIndex(value.anglePresetIndex);
    setBackgroundPresetIndex(value.backgroundPresetIndex);
    setAnglesMirrored(value.anglesMirrored);
}

void EditorModel::unpin() {
    setAnglePinned(false);
    setBackgroundPinned(false);
}

}  // namespace pelmora
