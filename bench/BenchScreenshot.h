#pragma once

#include <cstdint>

#include "platform/image/Image.h"

namespace pelmora::bench {

// A screenshot with window-like blocks over a busy texture, so no stage can skip work on a
// flat image.
inline platform::Image texturedScreenshot(int width, int height) {
    auto buffer = platform::ImageBuffer::make(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->row(y);
        for (int x = 0; x < width; ++x) {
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
}

// The 2880 x 1800 screenshot most benchmarks use, made once.
inline platform::Image screenshot() {
    static const platform::Image image = texturedScreenshot(2880, 1800);
    return image;
}

// A 5120 x 2880 screenshot, made once.
inline platform::Image largeScreenshot() {
    static const platform::Image image = texturedScreenshot(5120, 2880);
    return image;
}

}  // namespace pelmora::bench
