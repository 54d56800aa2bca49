#pragma once

#include <cmath>
#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/image/Image.h"

namespace pelmora::platform {

inline std::ostream& operator<<(std::ostream& out, const Pixel8& p) {
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

namespace testing_support {

// The pixel in column x and row y counted from the bottom, as the drawing space sees it.
inline Pixel8 at(const Image& image, int x, int yUp) { return image.pixel(x, image.height() - 1 - yUp); }

inline std::uint8_t level(double unit) { return std::uint8_t(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); }

// A premultiplied pixel of an sRGB colour at alpha a.
inline Pixel8 premultiplied(double r, double g, double b, double a) {
    return {level(r * a), level(g * a), level(b * a), level(a)};
}

inline ::testing::AssertionResult near(const Pixel8& actual, const Pixel8& expected, int tolerance) {
    const int d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                            std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline GraphicsContext context(int width, int height) {
    auto made = GraphicsContext::make(width, height);
    if (!made) std::abort();
    return std::move(*made);
}

inline Image image(GraphicsContext& ctx) { return *ctx.makeImage(); }

inline const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, black{0, 0, 0, 1};

// 4 × 4 pixels in four 2 × 2 quadrants, as seen upright: red top-left, green top-right,
// blue bottom-left, white bottom-right. No flip or turn maps it onto itself.
inline Image quadrants() {
    auto buffer = ImageBuffer::make(4, 4);
    const Pixel8 colours[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 255, 255}}};
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) {
            const Pixel8 p = colours[row / 2][x / 2];
            std::uint8_t* px = buffer->row(row) + 4 * x;
            px[0] = p.r, px[1] = p.g, px[2] = p.b, px[3] = p.a;
        }
    return std::move(*buffer).freeze();
}

}  // namespace testing_support
}  // namespace pelmora::platform
