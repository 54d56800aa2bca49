#pragma once

namespace pelmora {

// The rim stroked along the shot's rounded outline.
struct EdgeSettings {
    double strength = 0;   // 0 to 1

    bool operator==(const EdgeSettings&) const = default;
};

}  // namespace pelmora
