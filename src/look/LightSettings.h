#pragma once

namespace pelmora {

// Light falling across the shot.
struct LightSettings {
    double strength = 0;   // 0 to 1

    bool operator==(const LightSettings&) const = default;
};

}  // namespace pelmora
