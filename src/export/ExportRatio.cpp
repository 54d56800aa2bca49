/*
 * Gives each ExportRatio its stored text, picker label, width-to-height aspect and help sentence,
 * each through one switch. Parsing compares against rawValue for every listed ratio, so only exact
 * stored text such as "auto" matches, never "automatic". The return after each switch covers a
 * value outside the enum and gives the automatic answer, or empty help.
 */
#include "export/ExportRatio.h"

namespace pelmora {

std::string_view rawValue(ExportRatio ratio) {
    switch (ratio) {
    case ExportRatio::automatic: return "auto";
    case ExportRatio::square: return "square";
    case ExportRatio::portrait: return "portrait";
    case ExportRatio::standard: return "standard";
    case ExportRatio::classic: return "classic";
    case ExportRatio::wide: return "wide";
    }
    return "auto";
}

std::optional<ExportRatio> exportRatioFromRaw(std::string_view raw) {
    for (ExportRatio ratio : allExportRatios) {
        if (rawValue(ratio) == raw) return ratio;
    }
    return std::nullopt;
}

std::string_view label(ExportRatio ratio) {
    switch (ratio) {
    case ExportRatio::automatic: return "Auto";
    case ExportRatio::square: return "1:1";
    case ExportRatio::portrait: return "4:5";
    case ExportRatio::standard: return "4:3";
    case ExportRatio::classic: return "3:2";
    case ExportRatio::wide: return "16:9";
    }
    return "Auto";
}

std::optional<double> aspect(ExportRatio ratio) {
    switch (ratio) {
    case ExportRatio::automatic: return std::nullopt;
    case ExportRatio::square: return 1.0;
    // 4:5 is 4 ÷ 5 = 0.8, the one aspect below 1, so the only tall shape; the others are 1 or
    // wider.
    case ExportRatio::portrait: return 0.8;
    case ExportRatio::standard: return 4.0 / 3.0;
    case ExportRatio::classic: return 1.5;
    case ExportRatio::wide: return 16.0 / 9.0;
    }
    return std::nullopt;
}

std::string_view help(ExportRatio ratio) {
    switch (ratio) {
    case ExportRatio::automatic:
        return "The sharpest \u2014 your screenshot at its own size and shape.";
    case ExportRatio::square: return "Square, with backdrop added to fill the shape.";
    case ExportRatio::portrait: return "Tall, for feeds that favour portrait posts.";
    case ExportRatio::standard: return "4:3, the shape of a slide or an iPad.";
    case ExportRatio::classic: return "3:2, the shape of a photo.";
    case ExportRatio::wide: return "Widescreen, for slides and video.";
    }
    return "";
}

}  // namespace pelmora
