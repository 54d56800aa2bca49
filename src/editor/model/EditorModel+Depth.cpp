// 3D and flat looks: the stage follows the "looksIn3D" preference wherever it is changed,
// keeping aside the tilt it flattened; small shots open flat until they are tilted once.
#include <algorithm>

#include "editor/model/EditorModel.h"
#include "look/Look.h"
#include "platform/store/Defaults.h"

namespace pelmora {

namespace {

constexpr TiltSettings flatAngle = TiltSettings::flat();
// What a look whose own angle is flat shows in 3D.
constexpr TiltSettings flatLookIn3D{-10, 8, 0.6, 2.2};

}  // namespace

bool EditorModel::storedLooksIn3D() const {
    return services_.standardDefaults->boolValue("looksIn3D").value_or(true);
}

bool EditorModel::looksShownFlat() const {
    if (!storedLooksIn3D()) return true;
    if (source_ && source_->width() < smallShotWidth) return !smallShotTilted_;
    return false;
}

void EditorModel::turnOn3DForTilt(const TiltSettings& tilt) {
    if (tilt == flatAngle) return;
    const bool on = storedLooksIn3D();
    if (source_ && source_->width() < smallShotWidth && !smallShotTilted_) {
        setSmallShotTilted(true);
        if (on) lookThumbnails_->refresh(*source_, false, false);
    }
    if (on) return;
    services_.standardDefaults->set("looksIn3D", true);
    setAppliedLooksIn3D(true);
    setTiltBeforeFlat(std::nullopt);
    if (source_) lookThumbnails_->refresh(*source_, false, false);
}

void EditorModel::syncLooksIn3D() {
    const bool on = storedLooksIn3D();
    if (on == appliedLooksIn3D_) return;
    setAppliedLooksIn3D(on);
    if (!source_) return;

    lookThumbnails_->refresh(*source_, !on, false);
    const bool wasUnsaved = hasUnsavedWork_;

    TiltSettings angle = flatAngle;
    if (on) {
        if (tiltBeforeFlat_) {
            angle = *tiltBeforeFlat_;
        } else {
            const auto looks = Look::all(*services_.myLooks);
            const auto index = std::clamp<qint64>(lookIndex_, 0, qint64(looks.size()) - 1);
            angle = looks[std::size_t(index)].tilt;
            if (angle == flatAngle) angle = flatLookIn3D;
        }
        setTiltBeforeFlat(std::nullopt);
    } else {
        setTiltBeforeFlat(settings_.tilt == flatAngle ? std::nullopt : std::optional(settings_.tilt));
    }

    auto changed = settings_;
    changed.tilt = angle;
    setSettings(changed);
    setRawTilt(angle);
    // The switch itself is no edit: with nothing unsaved before, nothing is unsaved after.
    if (!wasUnsaved) {
        setSavedSettings(settings_);
        setSavedPins(pins());
    }
    scheduleRender(false, false);
    showToast(EditorToast::plain(on ? "3D on" : "Flat"));
}

}  // namespace pelmora
