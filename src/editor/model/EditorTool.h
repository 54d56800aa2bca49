#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// The six editor tools, in the order of the tool row and of the number keys 1 to 6. Each
// is identified by its own name.
enum class EditorTool { look, angle, focus, frame, color, adjust };

inline constexpr std::array<EditorTool, 6> allEditorTools{
    EditorTool::look, EditorTool::angle, EditorTool::focus,
    EditorTool::frame, EditorTool::color, EditorTool::adjust};

std::string_view rawValue(EditorTool tool);
// The tool of one of the six names exactly (case-sensitive); nothing for any other string.
std::optional<EditorTool> editorToolFromRaw(std::string_view raw);

}  // namespace pelmora
