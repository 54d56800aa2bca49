/*
 * Maps raw dragged angles to the ones shown, with per-axis soft ranges and hard limits for each of
 * two modes. softLimited eases values beyond the soft range toward the hard limit and, in manual
 * mode, pulls them onto detents. rawLimited bounds the stored raw values somewhat past the hard
 * limits. Automatic mode derives roll from pan instead of dragging it.
 */
#include "look/AngleMode.h"

#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

// Soft range and hard limits of one dragged axis.
struct AxisLimits {
    double softLow, softHigh, hardLow, hardHigh;
};

struct ModeLimits {
    AxisLimits pan;
    AxisLimits tilt;
    AxisLimits roll;   // automatic mode derives the roll instead of dragging it
};

constexpr ModeLimits manualLimits{{-36, 36, -44, 44}, {-28, 28, -34, 34}, {-14, 14, -19, 19}};
constexpr ModeLimits automaticLimits{{-26, 26, -44, 44}, {-6, 20, -14, 34}, {0, 0, 0, 0}};

const ModeLimits& limitsOf(AngleMode mode) {
    return mode == AngleMode::manual ? manualLimits : automaticLimits;
}

// Beyond a soft limit s the shown angle is s + m·tanh((v − s)/m), m the margin to the hard
// limit, so it eases toward the hard limit without reaching it. NaN fails both tests and
// passes through.
double rubberBanded(double v, const AxisLimits& a) {
    // Manual pan at 44: m = 8, so the shown angle is 36 + 8·tanh(1) ≈ 42.1. The low side mirrors
    // this with a negative m.
    if (v > a.softHigh) {
        double m = a.hardHigh - a.softHigh;
        return a.softHigh + m * std::tanh((v - a.softHigh) / m);
    }
    if (v < a.softLow) {
        double m = a.hardLow - a.softLow;
        return a.softLow + m * std::tanh((v - a.softLow) / m);
    }
    return v;
}

constexpr double rollPerPan = -0.06;
constexpr double detentReach = 2.2;
constexpr double stretchMargins = 1.6;

}  // namespace

std::string_view rawValue(AngleMode mode) {
    return mode == AngleMode::manual ? "manual" : "auto";
}

std::optional<AngleMode> angleModeFromRaw(std::string_view raw) {
    for (AngleMode mode : allAngleModes) {
        if (rawValue(mode) == raw) return mode;
    }
    return std::nullopt;
}

SoftLimitedTilt softLimited(AngleMode mode, const TiltSettings& raw) {
    const ModeLimits& limits = limitsOf(mode);
    double pan = rubberBanded(raw.pan, limits.pan);
    double tilt = rubberBanded(raw.tilt, limits.tilt);
    if (mode == AngleMode::automatic) {
        // The roll is derived, so pan 20 gives roll −1.2; this mode never reports a snap.
        return {{pan, tilt, rollPerPan * pan, raw.distance}, false};
    }
    double roll = rubberBanded(raw.roll, limits.roll);
    SnappedAngle p = snapped(mode, pan), t = snapped(mode, tilt), r = snapped(mode, roll);
    return {{p.angle, t.angle, r.angle, raw.distance}, p.snapped || t.snapped || r.snapped};
}

SnappedAngle snapped(AngleMode mode, double angle) {
    if (mode != AngleMode::manual) return {false, angle};
    // Detents are tried in this order, each on both signs, within 2.2 degrees: 13.5 becomes 15 and
    // counts as snapped, while landing on 0 takes the value without being reported as snapped.
    for (double detent : {0.0, 15.0, 22.5, 30.0}) {
        if (std::fabs(angle - detent) <= detentReach) return {detent != 0, detent};
        if (std::fabs(angle + detent) <= detentReach) return {detent != 0, -detent};
    }
    return {false, angle};
}

double stretchClamp(double value, double softLow, double softHigh, double hardLow, double hardHigh) {
    // The bounds reach 1.6 margins past the soft limits, so manual pan is held to ±48.8; a
    // non-finite value goes to the lower bound.
    double low = softLow + stretchMargins * (hardLow - softLow);
    double high = softHigh + stretchMargins * (hardHigh - softHigh);
    double lower = std::min(low, high), upper = std::max(low, high);
    if (!std::isfinite(value)) return lower;
    return std::clamp(value, lower, upper);
}

TiltSettings rawLimited(AngleMode mode, const TiltSettings& raw) {
    const ModeLimits& limits = limitsOf(mode);
    auto limited = [](double v, const AxisLimits& a) {
        return stretchClamp(v, a.softLow, a.softHigh, a.hardLow, a.hardHigh);
    };
    // In automatic mode all four roll limits are zero, so the roll is clamped to 0.
    return {limited(raw.pan, limits.pan), limited(raw.tilt, limits.tilt),
            limited(raw.roll, limits.roll), raw.distance};
}

}  // namespace pelmora
