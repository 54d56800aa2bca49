#pragma once

namespace pelmora {

// A soft white glow on the backdrop behind the shot.
struct GlowSettings {
    double strength = 0;   // 0 to 0.4

    bool operator==(const GlowSettings&) const = default;
};

}  // namespace pelmora
