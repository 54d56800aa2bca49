#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// The chrome drawn around the shot. Each case is stored as its own name.
enum class FrameStyle {
    none,      // no frame
    window,    // a window with a title bar
    browser,   // a window with a browser toolbar
    stack,     // layers stacked behind the shot
    glass,     // a glass plate around the shot
};

inline constexpr std::array<FrameStyle, 5> allFrameStyles{
    FrameStyle::none, FrameStyle::window, FrameStyle::browser, FrameStyle::stack, FrameStyle::glass};

std::string_view rawValue(FrameStyle style);
// The style of one of the five names exactly (case-sensitive); nothing for any other string.
std::optional<FrameStyle> frameStyleFromRaw(std::string_view raw);

// False for stack and glass: those frames already act as the shot's border.
bool allowsBorder(FrameStyle style);

}  // namespace pelmora
