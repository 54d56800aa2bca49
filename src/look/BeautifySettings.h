#pragma once

#include "look/Background.h"
#include "look/EdgeSettings.h"
#include "look/FocusSettings.h"
#include "look/FrameStyle.h"
#include "look/GlowSettings.h"
#include "look/GrainSettings.h"
#include "look/InsetSettings.h"
#include "look/LightSettings.h"
#include "look/ShadowSettings.h"
#include "look/SheenSettings.h"
#include "look/TiltSettings.h"

namespace pelmora {

// One finished composition. Stored and edited unclamped; whatever renders or measures it
// reads clamped() first. A default-constructed value is the standard composition.
struct BeautifySettings {
    double padding = 0;          // 0 to 1 of the box width
    double cornerRadius = 0.12;  // 0 to 1 of half the box's shorter side
    ShadowSettings shadow{0.45, 0.05, 0.022};
    Background background = Background::standard();
    TiltSettings tilt{-18, 8, 0, 2.2};
    FrameStyle frame = FrameStyle::none;
    FocusSettings focus{0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle};
    LightSettings light{0};
    InsetSettings inset{0, {1, 1, 1, 1}, false};
    EdgeSettings edge{0.5};
    GrainSettings grain{0.016};
    GlowSettings glow{0.16};
    SheenSettings sheen{0};

    // Built once; equal to a default-constructed value.
    static const BeautifySettings& standard();

    // A copy with every number in its range (a number that is not finite becomes the low end
    // of its range), the tilt and focus by their own clamps; the backdrop, the frame and the
    // border colour are copied unchanged. Clamping twice changes nothing.
    BeautifySettings clamped() const;

    bool operator==(const BeautifySettings&) const = default;
};

}  // namespace pelmora
