#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace pelmora {

enum class ExportFormat;

// The name, without extension, under which an output is offered or saved: "Pelmora " and
// the date, or the source's name followed by " (Pelmora " the date ")" when that name has
// more than spaces and tabs. The date reads "2025-03-06 at 2.05.09 PM" in the system's time
// zone, whatever the user's locale or clock setting.
std::string exportFileName(const std::optional<std::string>& name,
                           std::chrono::system_clock::time_point date);

// The file an export of `format` writes when `chosen` is picked in the save dialog: its name
// ends in an extension of the format. One the format already answers to, in any case
// ("shot.jpeg", "shot.JPG" for JPEG), is kept; another image format's is replaced
// ("shot.png" becomes "shot.jpg"); any other name gets the format's appended ("photo.v2"
// becomes "photo.v2.png"). A leading dot starts a hidden name, not an extension; a name
// that ends in a dot takes the extension after it. Only the name changes, never the folder.
std::filesystem::path exportFilePath(const std::filesystem::path& chosen, ExportFormat format);

}  // namespace pelmora
