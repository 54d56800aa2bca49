// Backdrop and angle presets: choosing one pins that part of the composition against the
// look; choosing the pinned one again lets it follow the look once more.
#include <optional>

#include "editor/model/EditorModel.h"
#include "look/AnglePreset.h"
#include "look/BackgroundPreset.h"
#include "look/Look.h"

namespace pelmora {

namespace {

constexpr const char* matchedText = "Colours matched to your screenshot";

// The preset's angle, turned the other way when mirrored: pan and roll negated. Adding 0
// keeps a negated zero from reading as "-0.0" in the angle toast.
TiltSettings presetTilt(qint64 index, bool mirrored) {
    TiltSettings tilt = AnglePreset::all()[std::size_t(index)].tilt;
    if (mirrored) {
        tilt.pan = -tilt.pan + 0.0;
        tilt.roll = -tilt.roll + 0.0;
    }
    return tilt;
}

bool isAnglePresetIndex(qint64 index) {
    return index >= 0 && index < qint64(AnglePreset::all().size());
}

// Where stepping starts: the featured row of the preset, else the first featured row of
// its group, else the first.
std::size_t featuredPosition(qint64 presetIndex) {
    const auto& all = BackgroundPreset::all();
    const auto& featured = BackgroundPreset::featured();
    if (presetIndex < 0 || presetIndex >= qint64(all.size())) return 0;
    const BackgroundPreset& current = all[std::size_t(presetIndex)];
    for (std::size_t i = 0; i < featured.size(); ++i) {
        if (featured[i].id == current.id) return i;
    }
    for (std::size_t i = 0; i < featured.size(); ++i) {
        if (featured[i].group == current.group) return i;
    }
    return 0;
}

std::optional<qint64> indexInAll(const std::string& id) {
    const auto& all = BackgroundPreset::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == id) return qint64(i);
    }
    return std::nullopt;
}

// A backdrop choice is a step of its own, rendered at once.
void showBackdropAsOneStep(EditorModel& model, const Background& background) {
    auto changed = model.settings();
    changed.background = background;
    model.setSettings(changed);
    model.scheduleRender(false, false);
    model.commitHistoryStep();
}

}  // namespace

// ---- Backdrops ----

void EditorModel::chooseBackdrop(qint64 index) {
    const auto& all = BackgroundPreset::all();
    if (index < 0 || index >= qint64(all.size())) return;
    if (backgroundPinned_ && backgroundPresetIndex_ == index) {
        letColourFollowLook();
        return;
    }
    const BackgroundPreset& preset = all[std::size_t(index)];
    const Background backdrop = preset.background ? *preset.background
                                : sourceColors_   ? sourceColors_->matchedBackdrop()
                                                  : Background::standard();
    pinBackdrop(backdrop, index);
    showToast(EditorToast::plain(preset.background ? preset.name : matchedText));
    sendCoreAction("background_preset");
}

void EditorModel::stepBackdrop(bool backward) {
    const auto& featured = BackgroundPreset::featured();
    const auto count = qint64(featured.size());
    if (count == 0) return;
    const auto position = qint64(featuredPosition(backgroundPresetIndex_));
    const auto next = (position + (backward ? -1 : 1) + count) % count;
    if (const auto index = indexInAll(featured[std::size_t(next)].id)) chooseBackdrop(*index);
}

void EditorModel::letColourFollowLook() {
    // The look's rule for this shot: matched, turned to the shot's hue, or its own.
    const Background backdrop =
        currentLook().settings(sourceColors_, settings_.frame, looksShownFlat()).background;
    unpinBackdrop(backdrop);
    showToast(EditorToast::plain("Colour follows the look"));
}

void EditorModel::pinBackdrop(const Background& background, qint64 index) {
    setBackgroundPresetIndex(index);
    setBackgroundPinned(true);
    showBackdropAsOneStep(*this, background);
}

void EditorModel::unpinBackdrop(const Background& background) {
    setBackgroundPinned(false);
    showBackdropAsOneStep(*this, background);
}

// ---- Angles ----

void EditorModel::chooseAnglePreset(qint64 index) {
    if (!isAnglePresetIndex(index)) return;
    if (anglePinned_ && isAnglePresetApplied(index)) {
        letAngleFollowLook();
        return;
    }
    pinAnglePreset(index, presetTilt(index, anglesMirrored_));
    showToast(EditorToast::plain(AnglePreset::all()[std::size_t(index)].name));
    sendCoreAction("angle_preset");
}

bool EditorModel::isAnglePresetApplied(qint64 index) const {
    if (!isAnglePresetIndex(index)) return false;
    return anglePresetIndex_ == index && settings_.tilt == presetTilt(index, anglesMirrored_);
}

void EditorModel::toggleAnglesMirrored() {
    setAnglesMirrored(!anglesMirrored_);
    if (anglePinned_ && isAnglePresetIndex(anglePresetIndex_)) {
        pinAnglePreset(anglePresetIndex_, presetTilt(anglePresetIndex_, anglesMirrored_));
    }
    showToast(EditorToast::plain(anglesMirrored_ ? "Turned right" : "Turned left"));
}

void EditorModel::pinAnglePreset(qint64 index, const TiltSettings& tilt) {
    setAnglePresetIndex(index);
    setAnglePinned(true);
    turnOn3DForTilt(tilt);
    auto changed = settings_;
    changed.tilt = tilt;
    setSettings(changed);
    setRawTilt(settings_.tilt);
    scheduleRender(false, false);
    commitHistoryStep();
}

void EditorModel::letAngleFollowLook() {
    setAnglePinned(false);
    // The look's own angle by the rule the looks use: flat while looks show flat, a gentle
    // angle for a flat look shown in 3D.
    const TiltSettings tilt = currentLook().settings(std::nullopt, settings_.frame, looksShownFlat()).tilt;
    auto changed = settings_;
    changed.tilt = tilt;
    setSettings(changed);
    setRawTilt(tilt);
    scheduleRender(false, false);
    showToast(EditorToast::plain("Angle follows the look again"));
}

}  // namespace pelmora
