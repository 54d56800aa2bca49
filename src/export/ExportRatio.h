#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// The shape of an output: the screenshot's own (`automatic`, stored as "auto") or a fixed
// aspect ratio that the canvas grows to with backdrop. Listed in the order the size picker
// shows them.
enum class ExportRatio { automatic, square, portrait, standard, classic, wide };

inline constexpr std::array<ExportRatio, 6> allExportRatios{
    ExportRatio::automatic, ExportRatio::square,  ExportRatio::portrait,
    ExportRatio::standard,  ExportRatio::classic, ExportRatio::wide};

std::string_view rawValue(ExportRatio ratio);
// The ratio of one raw value exactly (case-sensitive); nothing for any other text.
std::optional<ExportRatio> exportRatioFromRaw(std::string_view raw);

// "Auto", "1:1", "4:5", "4:3", "3:2", "16:9".
std::string_view label(ExportRatio ratio);
// Width ÷ height; nothing for `automatic`, which keeps the screenshot's shape.
std::optional<double> aspect(ExportRatio ratio);
// The one-line help text of the ratio at single scale.
std::string_view help(ExportRatio ratio);

}  // namespace pelmora
