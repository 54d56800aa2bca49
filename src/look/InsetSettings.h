#pragma once

#include "look/RGBAColor.h"

namespace pelmora {

// The border around the framed shot, outside the frame's chrome.
struct InsetSettings {
    double width = 0;           // 0 to 0.12 of the framed shot's width
    RGBAColor color;            // never clamped
    bool matchesEdge = false;   // fill with colours continued from the shot's own edges

    bool operator==(const InsetSettings&) const = default;
};

}  // namespace pelmora
