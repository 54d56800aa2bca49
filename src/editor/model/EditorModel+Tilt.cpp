// Tilting by hand: pointer motion accumulates into a raw angle, which the angle mode shapes
// into the one shown. Ending an engagement keeps the angle (pinning it when it changed) or
// puts the earlier one back.
#include <cmath>
#include <cstdio>

#include "editor/model/EditorModel.h"

namespace pelmora {

namespace {

constexpr double degreesPerUnit = 0.19;
constexpr double fineDegreesPerUnit = 0.06;   // with Alt held
constexpr double rollRate = 0.5;              // of the horizontal rate

// A pointer delta that is not a number moves nothing.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

std::string signedDegrees(double degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f", degrees);
    return std::string(text) + "\u00B0";
}

}  // namespace

void EditorModel::engageTilt() {
    if (tool_ != EditorTool::angle || isEngaged_) return;
    setTiltBeforeEngaging(settings_.tilt);
    setRawTilt(settings_.tilt);
    setIsEngaged(true);
    prepareQuickRenders();
}

void EditorModel::moveTilt(double dx, double dy, bool fine, bool roll) {
    if (!isEngaged_) return;
    dx = finiteOrZero(dx);
    dy = finiteOrZero(dy);
    const double rate = fine ? fineDegreesPerUnit : degreesPerUnit;
    TiltSettings raw = rawTilt_;
    if (roll && mode_ == AngleMode::manual) {
        raw.roll += dx * rate * rollRate;
    } else {
        raw.pan += dx * rate;
        raw.tilt -= dy * rate;
    }
    applyTilt(raw);
}

void EditorModel::applyTilt(const TiltSettings& raw) {
    if (isEngaged_) turnOn3DForTilt(raw);
    const SoftLimitedTilt shaped = softLimited(mode_, raw);
    // Bounded a little past the band, so a drag back answers at once.
    setRawTilt(rawLimited(mode_, raw));
    auto changed = settings_;
    changed.tilt = shaped.shown;
    setSettings(changed);
    setIsSnapped(shaped.snapped);
    scheduleRender(isEngaged_, isEngaged_);
}

void EditorModel::disengageTilt(bool keep) {
    if (isEngaged_) {
        setIsEngaged(false);
        if (keep) {
            if (settings_.tilt != tiltBeforeEngaging_) {
                setAnglePinned(true);
                sendCoreAction("tilt_used");
            }
            showToast(EditorToast::plain("Pan " + signedDegrees(settings_.tilt.pan) + " \u00B7 Tilt " +
                                         signedDegrees(settings_.tilt.tilt)));
        } else {
            applyTilt(tiltBeforeEngaging_);
            setRawTilt(tiltBeforeEngaging_);
            showToast(EditorToast::plain("Angle discarded"));
        }
    }
    commitHistoryStep();
}

void EditorModel::setAngleMode(AngleMode mode) {
    setMode(mode);
    applyTilt(rawTilt_);
    showToast(EditorToast::plain(mode == AngleMode::automatic ? "Auto \u2014 angles that work"
                                                          : "Manual \u2014 all three axes"));
}

}  // namespace pelmora
