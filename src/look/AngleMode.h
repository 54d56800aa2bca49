#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "look/TiltSettings.h"

namespace pelmora {

// How dragged angles are shaped. `automatic` keeps to angles that work and derives the roll
// from the pan; `manual` drags all three axes and snaps to detents. Stored as "auto" and "manual".
enum class AngleMode { automatic, manual };

inline constexpr std::array<AngleMode, 2> allAngleModes{AngleMode::automatic, AngleMode::manual};

std::string_view rawValue(AngleMode mode);
// The mode of a stored string, exactly "auto" or "manual"; nothing for any other string.
std::optional<AngleMode> angleModeFromRaw(std::string_view raw);

// The angles shown for a raw dragged tilt, and whether any of them snapped to a detent.
struct SoftLimitedTilt {
    TiltSettings shown;
    bool snapped = false;

    bool operator==(const SoftLimitedTilt&) const = default;
};

// One angle after the detents: whether it snapped to a non-zero detent, and the angle.
struct SnappedAngle {
    bool snapped = false;
    double angle = 0;

    bool operator==(const SnappedAngle&) const = default;
};

// Shows a raw dragged tilt: inside each axis's soft range as it is, beyond it rubber-banded
// toward the hard limit, which it never reaches; then detents (manual) or the derived roll
// (automatic). The distance passes through.
SoftLimitedTilt softLimited(AngleMode mode, const TiltSettings& raw);

// Snaps an angle lying within 2.2 degrees of a detent (0, ±15, ±22.5, ±30) in manual mode;
// nothing snaps in automatic mode. Snapping to 0 does not count as a snap.
SnappedAngle snapped(AngleMode mode, double angle);

// Keeps the raw tilt where the rubber band still responds, so a drag back out of the
// stretch answers at once. The distance passes through.
TiltSettings rawLimited(AngleMode mode, const TiltSettings& raw);

// value clamped into the range whose ends lie 1.6 margins beyond the soft limits, the margin
// being hard limit minus soft limit on each side; a value that is not finite gives the lower end.
double stretchClamp(double value, double softLow, double softHigh, double hardLow, double hardHigh);

}  // namespace pelmora
