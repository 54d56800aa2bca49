#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/filters/PixelRect.h"

namespace pelmora::platform {

// A view of 8-bit premultiplied RGBA pixels covering `rect` of filter space, stored top
// row first as bitmaps are: row 0 holds the pixels of y = rect.maxY() - 1.
struct PixelPlane {
    std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
    PixelRect rect;

    // The row of filter-space y, which must lie inside rect.
    std::uint8_t* rowAt(std::int64_t y) const {
        return data + std::ptrdiff_t(rect.maxY() - 1 - y) * stride;
    }
    // The pixel at filter-space (x, y), inside rect.
    std::uint8_t* pixelAt(std::int64_t x, std::int64_t y) const {
        return rowAt(y) + std::ptrdiff_t(x - rect.x) * 4;
    }
};

}  // namespace pelmora::platform
