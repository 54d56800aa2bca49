#pragma once

namespace pelmora {

// A glossy band across the shot.
struct SheenSettings {
    double strength = 0;   // 0 to 1

    bool operator==(const SheenSettings&) const = default;
};

}  // namespace pelmora
