#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

// The file format of an output, stored as its own name.
enum class ExportFormat { png, jpeg };

std::string_view rawValue(ExportFormat format);
// The format of "png" or "jpeg" exactly; nothing for any other string.
std::optional<ExportFormat> exportFormatFromRaw(std::string_view raw);

}  // namespace pelmora
