/*
 * Test helpers that build 8-bit RGBA bitmaps from a per-pixel function in filter space, where the
 * origin is bottom-left and y grows up. They render a FilterImage rectangle through the shared
 * FilterContext and read the result back at filter-space coordinates. They also compare pixels
 * within a per-channel tolerance. imageFrom handles the row flip on the way in and Rendered::at
 * undoes it on the way out, so tests never touch row order.
 */
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "platform/filters/FilterContext.h"
#include "platform/filters/FilterImage.h"
#include "platform/image/Image.h"

namespace pelmora::platform::testing {

// A bitmap whose pixel at filter-space (x, y) (origin bottom-left, y up) is f(x, y).
inline Image imageFrom(int width, int height, const std::function<Pixel8(int, int)>& f) {
    auto buffer = ImageBuffer::make(width, height);
    for (int y = 0; y < height; ++y) {
        // Filter-space y counts up from the bottom, so y = 0 is written to the last buffer row and
        // y = height - 1 to row 0.
        std::uint8_t* row = buffer->row(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = f(x, y);
            // Each pixel is four bytes in r, g, b, a order; Rendered::at and the blur tests read
            // them back in the same order.
            row[4 * x + 0] = p.r;
            row[4 * x + 1] = p.g;
            row[4 * x + 2] = p.b;
            row[4 * x + 3] = p.a;
        }
    }
    return std::move(*buffer).freeze();
}

inline Image solidImage(int width, int height, Pixel8 p) {
    return imageFrom(width, height, [p](int, int) { return p; });
}

inline const Pixel8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

// Bottom-left red, bottom-right green, top-left blue, top-right white: no flip can hide.
inline Image quadrants(int w, int h) {
    // With odd sizes, integer w / 2 and h / 2 give the right and top halves the extra column or
    // row: w = 5 puts x = 2, 3, 4 on the right.
    return imageFrom(w, h, [w, h](int x, int y) {
        const bool right = x >= w / 2, top = y >= h / 2;
        return top ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

// A rendered rectangle, read back in filter space.
struct Rendered {
    Image image;
    // The filter-space coordinates of the image's bottom-left pixel, so at() can take the same
    // coordinates the test rendered.
    std::int64_t x0 = 0, y0 = 0;

    Pixel8 at(std::int64_t x, std::int64_t y) const {
        // The offset from x0 gives the column; the offset from y0 is flipped because image rows
        // run top-down.
        return image.pixel(int(x - x0), int(image.height() - 1 - (y - y0)));
    }
};

inline Rendered render(const FilterImage& image, const Rect& rect) {
    auto result = FilterContext::shared().render(image, rect);
    EXPECT_TRUE(result) << "render failed";
    if (!result) return {};
    // The origin is the floor of the rectangle's minimum, so a rect starting at (-4.5, 2) puts
    // image pixel column 0 at x = -5.
    return {*result, std::int64_t(std::floor(rect.minX())), std::int64_t(std::floor(rect.minY()))};
}

inline ::testing::AssertionResult near(Pixel8 actual, Pixel8 expected, int tolerance) {
    // Channels are compared one by one; the first difference beyond the tolerance fails with both
    // pixels printed.
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                   << int(actual.a) << ") expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ", " << int(expected.a) << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

// Rounds to nearest, then clamps into 0..255, so 255.6 gives 255 and -3 gives 0.
inline std::uint8_t level(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

inline Pixel8 grey(double v, double a = 255) { return {level(v), level(v), level(v), level(a)}; }

}  // namespace pelmora::platform::testing
