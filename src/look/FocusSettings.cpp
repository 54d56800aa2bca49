/*
 * Clamps the focus area and implements the pointer gestures that create, resize, hit-test and
 * scale it, plus the string forms of its shape and level. spanning() and reshaped() work on edges
 * in shot coordinates and pass them to fromEdges(), which converts back to centre and size and
 * applies clamped(). scaled() instead multiplies the sizes and clamps only width and height.
 */
#include "look/FocusSettings.h"

#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

// Smallest width or height; clamping, edge dragging and scaling all use it.
constexpr double minimumSide = 0.08;

double clampedOr(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// A coordinate kept inside the shot; not finite or below 0 gives 0.
double unitClamped(double v) {
    if (!std::isfinite(v) || v < 0) return 0;
    return std::min(v, 1.0);
}

// Example: edges 0.2, 0.6, 0.1 and 0.5 give centre (0.4, 0.3) and size 0.4 by 0.4. A click without
// a drag gives left equal to right, so width 0, which the clamp raises to 0.08 about the same
// centre.
FocusSettings fromEdges(const FocusSettings& style, double left, double right, double top,
                        double bottom) {
    return FocusSettings{style.strength, (left + right) / 2, (top + bottom) / 2, right - left,
                         bottom - top,   style.shape}
        .clamped();
}

}  // namespace

FocusSettings FocusSettings::clamped() const {
    return {clampedOr(strength, 0, 1, 0),
            clampedOr(x, 0, 1, 0),
            clampedOr(y, 0, 1, 0),
            clampedOr(width, minimumSide, 1, minimumSide),
            clampedOr(height, minimumSide, 1, minimumSide),
            shape};
}

FocusSettings FocusSettings::spanning(platform::Point a, platform::Point b) const {
    // Each coordinate is clamped into the shot first, and min and max then order the edges, so a
    // drag in any direction gives the same area.
    return fromEdges(*this, unitClamped(std::min(a.x, b.x)), unitClamped(std::max(a.x, b.x)),
                     unitClamped(std::min(a.y, b.y)), unitClamped(std::max(a.y, b.y)));
}

FocusSettings FocusSettings::reshaped(Edges dragged, platform::Point point) const {
    double px = unitClamped(point.x), py = unitClamped(point.y);
    // Example: with right at 0.5, dragging the left edge to 0.48 gives left = min(0.48, 0.42) =
    // 0.42, keeping the 0.08 gap.
    double l = left(), r = right(), t = top(), b = bottom();
    // Left and top first, against the old right and bottom; then right and bottom against
    // the new left and top.
    if (dragged.contains(Edges::left)) l = std::min(px, r - minimumSide);
    if (dragged.contains(Edges::top)) t = std::min(py, b - minimumSide);
    if (dragged.contains(Edges::right)) r = std::max(px, l + minimumSide);
    if (dragged.contains(Edges::bottom)) b = std::max(py, t + minimumSide);
    return fromEdges(*this, l, r, t, b);
}

std::optional<FocusSettings::Edges> FocusSettings::edges(platform::Point p, double toleranceX,
                                                         double toleranceY) const {
    double l = left(), r = right(), t = top(), b = bottom();
    // Written as "inside" tests so that any NaN counts as outside.
    bool nearArea = p.x >= l - toleranceX && p.x <= r + toleranceX && p.y >= t - toleranceY &&
                    p.y <= b + toleranceY;
    if (!nearArea) return std::nullopt;

    // On a small area full tolerance would let one edge's band swallow the other's.
    double tx = std::min(toleranceX, width / 3), ty = std::min(toleranceY, height / 3);
    Edges found;
    // The else-if means a point within tolerance of both vertical edges picks left; the same holds
    // for top over bottom below. Example: width 0.09 and toleranceX 0.05 give tx = 0.03.
    if (std::fabs(p.x - l) <= tx) {
        found = found | Edges::left;
    } else if (std::fabs(p.x - r) <= tx) {
        found = found | Edges::right;
    }
    if (std::fabs(p.y - t) <= ty) {
        found = found | Edges::top;
    } else if (std::fabs(p.y - b) <= ty) {
        found = found | Edges::bottom;
    }
    if (!found.isEmpty()) return found;
    // Nothing is grabbed when the point is inside the tolerance band around the area but not
    // within an edge's reduced tolerance and not inside the area itself.
    if (l <= p.x && p.x <= r && t <= p.y && p.y <= b) return Edges();
    return std::nullopt;
}

FocusSettings FocusSettings::scaled(double factor) const {
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!std::isfinite(factor) || !(factor > 0)) return *this;
    double longer = std::max(width, height), shorter = std::min(width, height);
    if (!(longer > 0) || !(shorter > 0)) return *this;
    // The factor is first capped so the longer side reaches at most 1, then raised so the shorter
    // side reaches at least 0.08; the raise wins if the two conflict. Example: a 0.5 by 0.2 area
    // with factor 3 gives min(3, 2) = 2 and max(2, 0.4) = 2, so the result is 1.0 by 0.4.
    double k = std::max(std::min(factor, 1 / longer), minimumSide / shorter);
    FocusSettings result = *this;
    // The clamp catches a longer side pushed past 1 when the minimum-side raise won.
    result.width = clampedOr(width * k, minimumSide, 1, minimumSide);
    result.height = clampedOr(height * k, minimumSide, 1, minimumSide);
    return result;
}

std::optional<FocusSettings::Level> FocusSettings::level() const {
    // A strength of 0, a negative strength or NaN has no level.
    if (!(strength > 0)) return std::nullopt;
    for (Level candidate : allFocusLevels) {
        if (std::fabs(levelStrength(candidate) - strength) < 0.001) return candidate;
    }
    return std::nullopt;
}

double FocusSettings::levelStrength(Level level) {
    switch (level) {
    case Level::soft: return 0.35;
    case Level::medium: return 0.6;
    case Level::strong: return 0.9;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

std::string_view rawValue(FocusSettings::Shape shape) {
    // Every value other than circle gives "rectangle".
    return shape == FocusSettings::Shape::circle ? "circle" : "rectangle";
}

std::optional<FocusSettings::Shape> focusShapeFromRaw(std::string_view raw) {
    // Parsing goes through rawValue, so the string forms for parsing and writing stay in step.
    for (auto shape : allFocusShapes) {
        if (rawValue(shape) == raw) return shape;
    }
    return std::nullopt;
}

std::string_view rawValue(FocusSettings::Level level) {
    switch (level) {
    case FocusSettings::Level::soft: return "soft";
    case FocusSettings::Level::medium: return "medium";
    case FocusSettings::Level::strong: return "strong";
    }
    return "";
}

std::optional<FocusSettings::Level> focusLevelFromRaw(std::string_view raw) {
    for (auto level : allFocusLevels) {
        if (rawValue(level) == raw) return level;
    }
    return std::nullopt;
}

}  // namespace pelmora
