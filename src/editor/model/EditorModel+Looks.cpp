// Looks: applying one, stepping through the list, and going back to the start.
#include <algorithm>

#include "editor/model/EditorModel.h"
#include "look/Look.h"

namespace pelmora {

Look EditorModel::currentLook() const {
    auto looks = Look::all(*services_.myLooks);
    const auto index = std::clamp<qint64>(lookIndex_, 0, qint64(looks.size()) - 1);
    return std::move(looks[std::size_t(index)]);
}

void EditorModel::applyLook(qint64 index, bool announce) {
    setLookIndex(index);
    const Look look = currentLook();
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

void EditorModel::stepLook(bool backward) {
    const auto count = qint64(Look::all(*services_.myLooks).size());
    // An index left outside the list (a look deleted meanwhile) steps from its clamped place.
    const auto current = std::clamp<qint64>(lookIndex_, 0, count - 1);
    applyLook((current + (backward ? -1 : 1) + count) % count, true);
}

void EditorModel::resetToStart() {
    if (!savedSettings_ || settings_ == *savedSettings_) {
        showToast(EditorToast::plain("Already as it started"));
        return;
    }
    setSettings(*savedSettings_);
    setPins(savedPins_);
    setRawTilt(settings_.tilt);
    commitHistoryStep();
    scheduleRender(false, false);
    showToast(EditorToast::plain("Back to the start"));
}

}  // namespace pelmora
