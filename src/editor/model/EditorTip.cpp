/*
 * Maps each walkthrough tip to its name and back, the reverse by trying every tip's name in turn.
 */
#include "editor/model/EditorTip.h"

namespace pelmora {

std::string_view rawValue(EditorTip tip) {
    switch (tip) {
    case EditorTip::space: return "space";
    case EditorTip::tilt: return "tilt";
    case EditorTip::tools: return "tools";
    case EditorTip::copy: return "copy";
    case EditorTip::depth: return "depth";
    }
    // Only a value outside the five tips reaches here, and it gets the first tip's name.
    return "space";
}

std::optional<EditorTip> editorTipFromRaw(std::string_view raw) {
    for (EditorTip tip : allEditorTips) {
        if (rawValue(tip) == raw) return tip;
    }
    return std::nullopt;
}

}  // namespace pelmora
