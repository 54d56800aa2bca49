#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// The tips of the editor's walkthrough. Each is identified by its own name.
enum class EditorTip { space, tilt, tools, copy, depth };

inline constexpr std::array<EditorTip, 5> allEditorTips{
    EditorTip::space, EditorTip::tilt, EditorTip::tools, EditorTip::copy, EditorTip::depth};

std::string_view rawValue(EditorTip tip);
// The tip of one of the five names exactly (case-sensitive); nothing for any other string.
std::optional<EditorTip> editorTipFromRaw(std::string_view raw);

}  // namespace pelmora
