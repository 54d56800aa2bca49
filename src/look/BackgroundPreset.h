#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "look/Background.h"

namespace pelmora {

// A fixed, named backdrop the user picks by hand. Rows are constants, built once on first
// use and only read afterwards; the lists below are safe to touch first from any thread.
struct BackgroundPreset {
    enum class Family { basic, dark, light, vivid };

    std::string id;     // unique: lower-case words joined by hyphens
    std::string name;   // shown to the user; not unique
    Family family = Family::basic;
    std::string group;  // empty for the two special rows
    // Absent for "match": the backdrop matched to the screenshot stands in for it.
    std::optional<Background> background;

    bool operator==(const BackgroundPreset&) const = default;

    // Every row, "none" and "match" first.
    static const std::vector<BackgroundPreset>& all();
    // The rows the backdrop palette shows first; the editor's preset index counts in this list.
    static const std::vector<BackgroundPreset>& featured();
    // The shorter featured list for narrow panels.
    static const std::vector<BackgroundPreset>& featuredCompact();
    // The distinct non-empty groups of all() in order of first appearance.
    static const std::vector<std::string>& groups();

    // The first row of all() with the id, if any.
    static const BackgroundPreset* withId(std::string_view id);
};

}  // namespace pelmora
