/*
 * Gives each ExportFormat its stored text, file extension, MIME type and label; any value other
 * than jpeg gets the PNG answer. Parsing compares against rawValue for each listed format, so
 * "jpg" parses to nothing.
 */
#include "export/ExportFormat.h"

namespace pelmora {

std::string_view rawValue(ExportFormat format) {
    return format == ExportFormat::jpeg ? "jpeg" : "png";
}

std::optional<ExportFormat> exportFormatFromRaw(std::string_view raw) {
    for (ExportFormat format : allExportFormats) {
        if (rawValue(format) == raw) return format;
    }
    return std::nullopt;
}

std::string_view fileExtension(ExportFormat format) {
    return format == ExportFormat::jpeg ? "jpg" : "png";
}

std::string_view mimeType(ExportFormat format) {
    return format == ExportFormat::jpeg ? "image/jpeg" : "image/png";
}

std::string_view label(ExportFormat format) {
    return format == ExportFormat::jpeg ? "JPEG" : "PNG";
}

}  // namespace pelmora
