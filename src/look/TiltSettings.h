#pragma once

namespace pelmora {

// The 3D angle of the shot in degrees, and the camera distance as a multiple of the shot's
// longer side. All angles 0 is the flat, untilted shot.
struct TiltSettings {
    double pan = 0;        // about the vertical axis
    double tilt = 0;       // about the horizontal axis
    double roll = 0;       // about the view axis
    double distance = 2.2;

    bool operator==(const TiltSettings&) const = default;

    // The limits every render applies: pan -45..45, tilt -35..35, roll -20..20 (a number that
    // is not finite becomes the low end) and distance 1..4 (not finite: 2.2).
    TiltSettings clamped() const;
};

}  // namespace pelmora
