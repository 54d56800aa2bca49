#pragma once

#include "editor/model/EditorPins.h"
#include "look/BeautifySettings.h"

namespace pelmora {

// One undo or redo step: the composition and the pins as they were.
struct EditorSnapshot {
    BeautifySettings settings;
    EditorPins pins;

    bool operator==(const EditorSnapshot&) const = default;
};

}  // namespace pelmora
