/*
 * Maps each editor tool to its name and back, the reverse by trying all six names in row order.
 */
#include "editor/model/EditorTool.h"

namespace pelmora {

std::string_view rawValue(EditorTool tool) {
    switch (tool) {
    case EditorTool::look: return "look";
    case EditorTool::angle: return "angle";
    case EditorTool::focus: return "focus";
    case EditorTool::frame: return "frame";
    case EditorTool::color: return "color";
    case EditorTool::adjust: return "adjust";
    }
    // Only a value outside the six tools reaches here, and it gets the first tool's name.
    return "look";
}

std::optional<EditorTool> editorToolFromRaw(std::string_view raw) {
    for (EditorTool tool : allEditorTools) {
        if (rawValue(tool) == raw) return tool;
    }
    return std::nullopt;
}

}  // namespace pelmora
