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

    // The untilted shot at the standard distance.
    static constexpr TiltSettings flat() { return {0, 0, 0, 2.2}; }

    // Whether every angle is 0, whatever the distance: the shot is not turned at all.
    bool isFlat() const { return pan == 0 && tilt == 0 && roll == 0; }

    // The limits every render applies: pan -45..45, tilt -35..35, roll -20..20 (a number that
    // is not finite becomes the low end) and distance 1..4 (not finite: 2.2).
    TiltSettings clamped() const;
};

}  // namespace pelmora
