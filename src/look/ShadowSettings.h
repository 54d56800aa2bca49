#pragma once

namespace pelmora {

// The drop shadow under the shot; sizes are fractions of the box width (the framed shot with
// its border).
struct ShadowSettings {
    double opacity = 0;   // 0 to 1; 0 is no shadow
    double blur = 0;      // 0 to 0.5
    double offsetY = 0;   // -0.25 to 0.25, vertical displacement

    bool operator==(const ShadowSettings&) const = default;
};

}  // namespace pelmora
