#pragma once

#include <string>

#include "look/BeautifySettings.h"

namespace pelmora {

// A look the user keeps: a whole composition, the built-in look it was made from, and two
// switches that let its colour and its angle keep following that built-in look.
struct SavedLook {
    std::string id;        // "mine-" and a UUID, so never a built-in look's id
    std::string name;
    std::string basedOn;   // id of a built-in look
    BeautifySettings settings;
    bool colorFollowsLook = false;   // backdrop, its derivation and hue offset from basedOn
    bool angleFollowsLook = false;   // tilt from basedOn

    // The strings compare by canonical equivalence.
    friend bool operator==(const SavedLook& a, const SavedLook& b);
};

}  // namespace pelmora
