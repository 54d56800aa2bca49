/*
 * Plain value type for an axis-aligned rectangle of doubles; max and mid edges are computed from
 * origin and size on each call, so only those two fields are stored.
 */
#pragma once

#include <algorithm>

#include "platform/geometry/Point.h"
#include "platform/geometry/Size.h"

namespace pelmora::platform {

// An axis-aligned rectangle: origin is the corner with the smallest coordinates.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height)
        : origin{x, y}, size{width, height} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Negated comparisons make a NaN width or height count as empty, as zero and negative sizes
    // do; Rect(0, 0, 0, 5) is empty.
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }

    bool operator==(const Rect&) const = default;
};

}  // namespace pelmora::platform
