/*
 * Maps each export format to its stored name and back; unknown names give no format.
 */
#include "editor/model/ExportFormat.h"

namespace pelmora {

std::string_view rawValue(ExportFormat format) {
    // Any value other than jpeg reads as png.
    return format == ExportFormat::jpeg ? "jpeg" : "png";
}

std::optional<ExportFormat> exportFormatFromRaw(std::string_view raw) {
    if (raw == "png") return ExportFormat::png;
    if (raw == "jpeg") return ExportFormat::jpeg;
    return std::nullopt;
}

}  // namespace pelmora
