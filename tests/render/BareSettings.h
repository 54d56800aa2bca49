#pragma once

#include "look/BeautifySettings.h"

namespace pelmora::testing {

// A composition that adds nothing around the shot but a quarter of its width in padding:
// flat, square corners, no shadow, rim, focus, light, sheen, grain or glow.
inline BeautifySettings bareSettings(Background backdrop) {
    BeautifySettings s;
    s.padding = 0.25;
    s.cornerRadius = 0;
    s.shadow = {0, 0, 0};
    s.background = std::move(backdrop);
    s.tilt = TiltSettings::flat();
    s.focus = FocusSettings::off();
    s.light = {0};
    s.inset = {0, {1, 1, 1, 1}, false};
    s.edge = {0};
    s.grain = {0};
    s.glow = {0};
    s.sheen = {0};
    return s;
}

}  // namespace pelmora::testing
