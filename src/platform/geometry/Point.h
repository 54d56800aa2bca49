#pragma once

namespace pelmora::platform {

// A position in a plane of doubles; which way y grows is the caller's convention.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

}  // namespace pelmora::platform
