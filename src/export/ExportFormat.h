#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// The file format of an output. Stored as "png" or "jpeg"; the file extension of a JPEG
// is "jpg", which is never a stored value.
enum class ExportFormat { png, jpeg };

inline constexpr std::array<ExportFormat, 2> allExportFormats{ExportFormat::png,
                                                              ExportFormat::jpeg};

std::string_view rawValue(ExportFormat format);
// The format of exactly "png" or "jpeg"; nothing for any other text ("PNG" included).
std::optional<ExportFormat> exportFormatFromRaw(std::string_view raw);

// "png" or "jpg".
std::string_view fileExtension(ExportFormat format);
// The MIME type a save panel filters by.
std::string_view mimeType(ExportFormat format);
// "PNG" or "JPEG", as the export sheet shows it.
std::string_view label(ExportFormat format);

}  // namespace pelmora
