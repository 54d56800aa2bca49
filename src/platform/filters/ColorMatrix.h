#pragma once

#include <array>

namespace pelmora::platform {

// A colour matrix for filter images: each output component is the dot product of the
// unpremultiplied input colour (r, g, b, a) with its vector; there is no bias.
struct ColorMatrix {
    std::array<double, 4> rVector{1, 0, 0, 0};
    std::array<double, 4> gVector{0, 1, 0, 0};
    std::array<double, 4> bVector{0, 0, 1, 0};
    std::array<double, 4> aVector{0, 0, 0, 1};

    // The matrix that leaves every colour as it is.
    static const ColorMatrix& standard() {
        static const ColorMatrix identity;
        return identity;
    }

    bool operator==(const ColorMatrix&) const = default;
};

}  // namespace pelmora::platform
