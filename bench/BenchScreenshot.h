#pragma once

#include <cstdint>

#include "platform/image/Image.h"

namespace pelmora::bench {

// A 2880 x 1800 screenshot with window-like blocks over a busy texture, so no stage can
// skip work on a flat image.
inline platform::Image screenshot() {
    static const platform::Image image = [] {
        auto buffer = platform::ImageBuffer::make(2880, 1800);
        for (int y = 0; y < 1800; ++y) {
            std::uint8_t* row = buffer->row(y);
            for (int x = 0; x < 2880; ++x) {
                std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
                h ^= h >> 13;
                const bool panel = (x / 240 + y / 150) % 3 == 0;
                row[4 * x + 0] = panel ? 236 : std::uint8_t(40 + (h & 63));
                row[4 * x + 1] = panel ? 238 : std::uint8_t(60 + ((h >> 8) & 63));
                row[4 * x + 2] = panel ? 242 : std::uint8_t(90 + ((h >> 16) & 63));
                row[4 * x + 3] = 255;
            }
        }
        return std::move(*buffer).freeze();
    }();
    return image;
}

}  // namespace pelmora::bench
