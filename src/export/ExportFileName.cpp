#include "export/ExportFileName.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace pelmora {
namespace {

// "yyyy-MM-dd 'at' h.mm.ss a" with English AM and PM, written by hand since the C and Qt
// formatters follow the user's locale.
std::string formattedDate(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) local = std::tm{};
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d at %d.%02d.%02d %s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

bool hasContent(std::string_view name) {
    return name.find_first_not_of(" \t") != std::string_view::npos;
}

}  // namespace

std::string exportFileName(const std::optional<std::string>& name,
                           std::chrono::system_clock::time_point date) {
    if (name && hasContent(*name)) return *name + " (Pelmora " + formattedDate(date) + ")";
    return "Pelmora " + formattedDate(date);
}

}  // namespace pelmora
