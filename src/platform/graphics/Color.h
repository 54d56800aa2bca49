#pragma once

namespace pelmora::platform {

// A colour as drawing takes it: sRGB red, green, blue and alpha, each 0 to 1, not
// premultiplied. Values outside 0 to 1 are clamped when they reach a bitmap.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color&) const = default;
};

}  // namespace pelmora::platform
