#pragma once

#include <optional>
#include <string>

namespace pelmora {

// A tool's hints, each shown verbatim: what a click on the stage does, what the space bar
// steps to and what scrolling does.
struct ToolHint {
    std::optional<std::string> click;
    std::optional<std::string> space;
    std::optional<std::string> scroll;
    bool operator==(const ToolHint&) const = default;
};

// How much room a tool panel has, most first.
enum class ToolPanelDensity { full, compact, minimal };

}  // namespace pelmora
