#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace pelmora {

// The name, without extension, under which an output is offered or saved: "Pelmora " and
// the date, or the source's name followed by " (Pelmora " the date ")" when that name has
// more than spaces and tabs. The date reads "2025-03-06 at 2.05.09 PM" in the system's time
// zone, whatever the user's locale or clock setting.
std::string exportFileName(const std::optional<std::string>& name,
                           std::chrono::system_clock::time_point date);

}  // namespace pelmora
