#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/image/Image.h"

// Small synthetic screenshots for the edge analysis tests, drawn pixel by pixel so every
// expected value follows from the geometry.
namespace pelmora::testing {

using PixelAt = std::function<platform::Pixel8(int x, int y)>;

inline platform::Image makeImage(int width, int height, const PixelAt& pixelAt) {
    auto buffer = platform::ImageBuffer::make(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const platform::Pixel8 p = pixelAt(x, y);
            std::uint8_t* out = buffer->row(y) + 4 * x;
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    }
    return std::move(*buffer).freeze();
}

// One premultiplied 16-bit pixel.
struct Pixel16 {
    std::uint16_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel16&) const = default;
};

inline platform::Image makeDeepImage(int width, int height,
                                     const std::function<Pixel16(int, int)>& pixelAt) {
    auto buffer = platform::ImageBuffer::make(width, height, platform::PixelDepth::sixteen);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel16 p = pixelAt(x, y);
            std::memcpy(buffer->row(y) + 8 * x, &p, sizeof p);
        }
    }
    return std::move(*buffer).freeze();
}

inline Pixel16 deepPixel(const platform::Image& image, int x, int y) {
    Pixel16 p;
    std::memcpy(&p, image.row(y) + 8 * x, sizeof p);
    return p;
}

inline platform::Image solidImage(int width, int height, platform::Pixel8 colour) {
    return makeImage(width, height, [=](int, int) { return colour; });
}

// A repeatable busy texture: neighbouring pixels differ by far more than any tolerance.
inline platform::Pixel8 noise(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return {std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), 255};
}

inline bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

constexpr platform::Pixel8 white{255, 255, 255, 255};
constexpr platform::Pixel8 black{0, 0, 0, 255};
constexpr platform::Pixel8 clear{0, 0, 0, 0};

}  // namespace pelmora::testing
