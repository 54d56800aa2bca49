/*
 * Converts each frame style to and from its stored name, looking names up by scanning the five
 * styles in order, and says which styles may take a border.
 */
#include "look/FrameStyle.h"

namespace pelmora {

std::string_view rawValue(FrameStyle style) {
    switch (style) {
    case FrameStyle::none: return "none";
    case FrameStyle::window: return "window";
    case FrameStyle::browser: return "browser";
    case FrameStyle::stack: return "stack";
    case FrameStyle::glass: return "glass";
    }
    // Reached only for a value outside the five cases, such as one cast from an integer.
    return "none";
}

std::optional<FrameStyle> frameStyleFromRaw(std::string_view raw) {
    for (FrameStyle style : allFrameStyles) {
        if (rawValue(style) == raw) return style;
    }
    return std::nullopt;
}

bool allowsBorder(FrameStyle style) {
    return style != FrameStyle::stack && style != FrameStyle::glass;
}

}  // namespace pelmora
