#pragma once

#include <cstdint>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// One preview render the editor asks for: what to render, how much room the result has and
// which generation of the editor's state it belongs to.
struct RenderRequest {
    // The ratio of the scale ladder a shot-keeping request steps on: √2.
    static constexpr double scaleStep = 1.4142135623730951;

    platform::Image source;        // compared by identity with the shot on stage
    BeautifySettings settings;
    platform::Size bounds;         // output pixels; a height of +infinity leaves it free
    std::int64_t generation = 0;
    bool keepsShotSize = false;    // choose the scale from the shot without padding and shadow

    // The render scale, 0.1 to 2. Never fails: what cannot be measured renders at 1, and the
    // render itself then reports the problem.
    double scale() const;

    // The scale at which the canvas of the source under `settings` fits the bounds; 1 when
    // the source is empty, the canvas is past the size limit or the fit is not finite or
    // negative. Never fails.
    double fitScale(const BeautifySettings& settings) const;
};

}  // namespace pelmora
