#pragma once

#include <optional>

#include "look/TiltSettings.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Size.h"
#include "platform/graphics/Path.h"

namespace pelmora {

// A flat shot turned in 3D and seen through a pin-hole camera: where its four corners land
// (output pixels, origin bottom-left, y up; the bounding box starts at the origin) and the
// projective mapping between the flat shot and that quadrilateral.
struct PerspectiveProjection {
    // The mapping of unit coordinates (u from left 0 to right 1, v from bottom 0 to top 1):
    // x = (a u + b v + c) / (g u + h v + 1), y = (d u + e v + f) / (g u + h v + 1).
    struct Coefficients {
        double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
        bool operator==(const Coefficients&) const = default;
    };

    platform::Point bottomLeft;
    platform::Point bottomRight;
    platform::Point topRight;
    platform::Point topLeft;
    platform::Size size;

    // All corners at the origin: the projection of an empty shot.
    PerspectiveProjection() = default;
    PerspectiveProjection(platform::Point bottomLeft, platform::Point bottomRight,
                          platform::Point topRight, platform::Point topLeft, platform::Size size)
        : bottomLeft(bottomLeft), bottomRight(bottomRight), topRight(topRight), topLeft(topLeft),
          size(size) {}

    // The projection of a flat shot of the given size under the clamped tilt. A side that is
    // not positive gives the empty projection.
    PerspectiveProjection(platform::Size flatSize, const TiltSettings& tilt);

    // The square-to-quadrilateral mapping: the unit square's corners go exactly onto the four
    // corners. A parallelogram, or a quadrilateral too degenerate to solve, maps affinely.
    Coefficients coefficients() const;

    // Where the mapping carries a point of a flat shot of the given size: (0, 0) when the
    // size is empty, bottomLeft where the mapping's denominator vanishes.
    platform::Point mapped(platform::Point flat, platform::Size flatSize) const;

    // The point of a flat shot of the given size that the mapping carries onto `point`, or
    // nothing where the mapping has no inverse. The point may lie outside the flat shot.
    std::optional<platform::Point> unitPoint(platform::Point point, platform::Size flatSize) const;

    // Appends one element of a flat path, mapped, to `path`; `current` is the flat current
    // point, read and updated. Lines stay lines; each curve becomes `segments` straight
    // segments (at least 1), since a projective mapping does not keep curves.
    void path(const platform::Path::Element& element, platform::Point& current,
              platform::Path& path, platform::Size flatSize, int segments) const;

    // A whole flat path mapped element by element with path().
    platform::Path mappedPath(const platform::Path& flat, platform::Size flatSize,
                              int segments) const;

    bool operator==(const PerspectiveProjection&) const = default;

private:
    platform::Point mappedWith(const Coefficients& k, platform::Point flat,
                               platform::Size flatSize) const;
    void pathWith(const Coefficients& k, const platform::Path::Element& element,
                  platform::Point& current, platform::Path& path, platform::Size flatSize,
                  int segments) const;
};

}  // namespace pelmora
