#pragma once

#include <string>
#include <vector>

#include "look/TiltSettings.h"

namespace pelmora {

// A named camera angle offered in the angle tool.
struct AnglePreset {
    std::string id;     // the row's identity
    std::string name;   // shown to the user
    TiltSettings tilt;

    // The six presets in the order the editor steps through them: Flat, Three-quarter,
    // Lean back, Close turn, Gentle turn, Soft left. Built once.
    static const std::vector<AnglePreset>& all();

    // The one-line description of one of the six ids; the name for any other id.
    std::string blurb() const;

    // Ids and names compare by canonical equivalence, the tilt by value.
    friend bool operator==(const AnglePreset& a, const AnglePreset& b);
};

}  // namespace pelmora
