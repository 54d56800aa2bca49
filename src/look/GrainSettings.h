#pragma once

namespace pelmora {

// Film grain over the canvas.
struct GrainSettings {
    double strength = 0;   // 0 to 0.05

    bool operator==(const GrainSettings&) const = default;
};

}  // namespace pelmora
