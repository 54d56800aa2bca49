// Looks and pins. Applying a look is built here because loading a shot needs it; the
// backdrop and angle presets join this file later.
#include "editor/model/EditorModel.h"
#include "look/Look.h"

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

void EditorModel::applyLook(qint64 index, bool announce) {
    setLookIndex(index);
    const auto looks = Look::all(*services_.myLooks);
    const Look& look = looks[std::size_t(lookIndex_)];
    setSettings(look.settings(sourceColors_, settings_.frame, looksShownFlat()));
    unpin();
    setRawTilt(settings_.tilt);
    commitHistoryStep();
    scheduleRender(false, false);
    if (announce) {
        showToast(EditorToast::plain(look.derivesBackground ? "Colours matched to your screenshot"
                                                             : look.name));
    }
}

}  // namespace pelmora
