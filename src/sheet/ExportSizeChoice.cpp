/*
 * Converts between an ExportPreset and the editable size state. The constructor splits a preset
 * into its kind, a doubled flag or two custom texts, and preset() builds one back from them. Each
 * setter stores its value and then calls onChange.
 */
#include "sheet/ExportSizeChoice.h"

#include "platform/tasks/Observation.h"

namespace pelmora {

// Gives the ratio only when the variant holds that case, and none otherwise.
std::optional<ExportRatio> ExportSizeKind::asRatio() const {
    if (const auto* ratio = std::get_if<ExportRatio>(&value_)) return *ratio;
    return std::nullopt;
}

std::optional<ExportPlatform> ExportSizeKind::asPlatform() const {
    if (const auto* platform = std::get_if<ExportPlatform>(&value_)) return *platform;
    return std::nullopt;
}

namespace {

// A custom side is a whole number from 64 to 8000, so the cast is exact.
std::string wholeText(double side) { return std::to_string(static_cast<long long>(side)); }

}  // namespace

ExportSizeChoice::ExportSizeChoice(const ExportPreset& preset, QObject* parent) : QObject(parent) {
    // A ratio scale above 1 sets doubled, and preset() gives it back as scale 2. A preset of none
    // of the three cases keeps the automatic ratio.
    if (const auto* ratio = preset.asRatio()) {
        kind_ = ExportSizeKind::ratio(ratio->ratio);
        doubled_ = ratio->scale > 1;
    } else if (const auto* platform = preset.asPlatform()) {
        kind_ = ExportSizeKind::platform(platform->platform);
    } else if (const auto* custom = preset.asCustom()) {
        kind_ = ExportSizeKind::custom();
        // Only a custom preset replaces the texts, so every other kind keeps "1600" by "900" ready
        // for a later switch to custom.
        customWidth_ = wholeText(custom->size.width);
        customHeight_ = wholeText(custom->size.height);
    }
}

std::optional<ExportPreset> ExportSizeChoice::preset() const {
    if (const auto ratio = kind_.asRatio()) return ExportPreset::ratio(*ratio, doubled_ ? 2 : 1);
    if (const auto platform = kind_.asPlatform()) return ExportPreset::platform(*platform);
    // Reached only for the custom kind; it returns none when customExportSize rejects the texts.
    if (const auto size = customExportSize(customWidth_, customHeight_)) return ExportPreset::custom(*size);
    return std::nullopt;
}

void ExportSizeChoice::setKind(const ExportSizeKind& value) {
    platform::assignProperty(this, kind_, value, &ExportSizeChoice::kindChanged);
    changed();
}

void ExportSizeChoice::setDoubled(bool value) {
    platform::assignProperty(this, doubled_, value, &ExportSizeChoice::doubledChanged);
    changed();
}

void ExportSizeChoice::setCustomWidth(std::string value) {
    platform::assignProperty(this, customWidth_, std::move(value), &ExportSizeChoice::customWidthChanged);
    changed();
}

void ExportSizeChoice::setCustomHeight(std::string value) {
    platform::assignProperty(this, customHeight_, std::move(value), &ExportSizeChoice::customHeightChanged);
    changed();
}

// With no callback set, a change only updates the value.
void ExportSizeChoice::changed() {
    if (onChange_) onChange_();
}

}  // namespace pelmora
