#pragma once

#include <vector>

#include "platform/graphics/Color.h"

namespace pelmora::platform {

// A colour ramp: stops at locations 0 to 1 in increasing order. Between two stops every
// component (red, green, blue and alpha) varies linearly on its own, not premultiplied.
struct Gradient {
    struct Stop {
        double location = 0;
        Color color;
        bool operator==(const Stop&) const = default;
    };
    std::vector<Stop> stops;

    // Colours at evenly spaced stops from 0 to 1 (two colours: 0 and 1; one: both ends).
    static Gradient evenlySpaced(const std::vector<Color>& colors);

    bool operator==(const Gradient&) const = default;
};

// Whether a gradient also paints before its start (with its first colour) and after its
// end (with its last colour), or leaves those areas untouched.
struct GradientExtension {
    bool beforeStart = false;
    bool afterEnd = false;

    static GradientExtension both() { return {true, true}; }
    static GradientExtension none() { return {false, false}; }

    bool operator==(const GradientExtension&) const = default;
};

}  // namespace pelmora::platform
