#pragma once

#include <cstdint>
#include <optional>

#include "editor/model/EditorTip.h"

namespace pelmora {

// The tips shown on the editor and the keyboard-shortcut overlay.
struct EditorGuidance {
    std::optional<EditorTip> tip;       // the tip in the bar
    std::optional<EditorTip> callout;   // the callout shown now
    std::int64_t walkthrough = 0;       // a running walkthrough stops when this changes
    bool showsShortcuts = false;
    bool isOnScreen = false;            // the editor window is on screen
    bool hasTipsWaiting = false;        // a walkthrough is due when the editor is next shown

    bool operator==(const EditorGuidance&) const = default;
};

}  // namespace pelmora
