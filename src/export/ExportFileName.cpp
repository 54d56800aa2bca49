/*
 * Builds export names: a default base name from an optional source name and a hand-formatted local
 * date, and the final save path, whose extension is checked against the chosen format and then
 * kept, swapped or appended. Extensions are compared case-insensitively, in ASCII, against fixed
 * lists.
 */
#include "export/ExportFileName.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "export/ExportFormat.h"

namespace pelmora {
namespace {

// "yyyy-MM-dd 'at' h.mm.ss a" with English AM and PM, written by hand since the C and Qt
// formatters follow the user's locale.
std::string formattedDate(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // If the conversion fails, zeroed fields are formatted instead of an uninitialised struct.
    if (!localtime_r(&seconds, &local)) local = std::tm{};
    // Hour 0 reads 12 AM, hour 12 reads 12 PM and hour 15 reads 3 PM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d at %d.%02d.%02d %s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

bool hasContent(std::string_view name) {
    // An empty name, or one of only spaces and tabs, counts as having no content.
    return name.find_first_not_of(" \t") != std::string_view::npos;
}

// The extensions the desktop's type database gives each format.
constexpr std::array<std::string_view, 1> pngExtensions{"png"};
constexpr std::array<std::string_view, 3> jpegExtensions{"jpg", "jpeg", "jpe"};
// The image types whose extension a name may carry; it is swapped for the format's rather
// than kept in front of it.
constexpr std::array<std::string_view, 18> imageExtensions{
    "png", "jpg", "jpeg", "jpe", "gif", "bmp", "tif", "tiff", "webp",
    "heic", "heif", "avif", "jxl", "jp2", "ico", "svg", "psd", "tga"};

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return lower;
}

template <std::size_t count>
bool isAmong(const std::array<std::string_view, count>& extensions, const std::string& extension) {
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool isOwnExtension(ExportFormat format, const std::string& extension) {
    return format == ExportFormat::jpeg ? isAmong(jpegExtensions, extension) : isAmong(pngExtensions, extension);
}

}  // namespace

std::string exportFileName(const std::optional<std::string>& name,
                           std::chrono::system_clock::time_point date) {
    // The name is used as given, surrounding spaces included.
    if (name && hasContent(*name)) return *name + " (Pelmora " + formattedDate(date) + ")";
    return "Pelmora " + formattedDate(date);
}

std::filesystem::path exportFilePath(const std::filesystem::path& chosen, ExportFormat format) {
    const std::string name = chosen.filename().string();
    // A path ending in a separator, or named "." or "..", has no file name to extend and is
    // returned unchanged.
    if (name.empty() || name == "." || name == "..") return chosen;
    const std::string added(fileExtension(format));
    const auto dot = name.rfind('.');
    std::string renamed;
    // No dot, or only a leading one: ".shot" becomes ".shot.png" for PNG.
    if (dot == std::string::npos || dot == 0) {
        renamed = name + "." + added;
    } else {
        const std::string extension = lowercased(std::string_view(name).substr(dot + 1));
        if (isOwnExtension(format, extension)) return chosen;
        // A trailing dot gives an empty extension, so "shot." becomes "shot.png"; a listed image
        // extension is swapped and the dot kept.
        if (extension.empty() || isAmong(imageExtensions, extension)) {
            renamed = name.substr(0, dot + 1) + added;
        } else {
            // Any other suffix, such as "v2" in "photo.v2", stays part of the name.
            renamed = name + "." + added;
        }
    }
    std::filesystem::path file = chosen;
    file.replace_filename(renamed);
    return file;
}

}  // namespace pelmora
