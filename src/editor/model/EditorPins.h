#pragma once

#include <cstdint>

namespace pelmora {

// The choices made by hand that override the current look, with the last preset choices.
// A default value has nothing pinned, every index 0 and angles not mirrored.
struct EditorPins {
    bool anglePinned = false;        // the tilt no longer follows the look
    bool backgroundPinned = false;   // the backdrop no longer follows the look
    std::int64_t lookIndex = 0;      // into Look::all()
    std::int64_t anglePresetIndex = 0;
    std::int64_t backgroundPresetIndex = 0;
    bool anglesMirrored = false;

    bool operator==(const EditorPins&) const = default;
};

}  // namespace pelmora
