#pragma once

#include "look/FocusSettings.h"
#include "platform/geometry/Rect.h"

namespace pelmora {

// The focus effect of one render: the sharp area in box pixels and how the rest is treated.
struct FocusLayout {
    platform::Rect area;
    FocusSettings::Shape shape = FocusSettings::Shape::rectangle;
    double feather = 0;   // softness of the area's border, pixels
    double blur = 0;      // blur of the surroundings, pixels
    double dim = 0;       // darkening of the surroundings, 0 to 0.5

    // The clamped focus area in the pixels of the screenshot rectangle (y up), whatever the
    // strength: the sharp area of the effect and what the focus tools draw on the stage.
    static platform::Rect areaIn(const FocusSettings& focus, const platform::Rect& screenRect);

    bool operator==(const FocusLayout&) const = default;
};

}  // namespace pelmora
