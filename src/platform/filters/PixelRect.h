#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/geometry/Rect.h"

namespace pelmora::platform {

// A rectangle of whole pixels in filter space (origin bottom-left, y up): columns
// x ..< x + width, rows y ..< y + height. Sides are never negative.
struct PixelRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    std::int64_t maxX() const { return x + width; }
    std::int64_t maxY() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(const PixelRect& r) const {
        return r.isEmpty() || (r.x >= x && r.y >= y && r.maxX() <= maxX() && r.maxY() <= maxY());
    }
    PixelRect intersected(const PixelRect& r) const {
        const std::int64_t x0 = std::max(x, r.x), y0 = std::max(y, r.y);
        const std::int64_t x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The smallest rectangle holding both; an empty side counts for nothing.
    PixelRect united(const PixelRect& r) const {
        if (r.isEmpty()) return *this;
        if (isEmpty()) return r;
        const std::int64_t x0 = std::min(x, r.x), y0 = std::min(y, r.y);
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    PixelRect grown(std::int64_t dx, std::int64_t dy) const {
        return {x - dx, y - dy, width + 2 * dx, height + 2 * dy};
    }

    bool operator==(const PixelRect&) const = default;
};

// Pixel coordinates far beyond any bitmap, but whose sums cannot overflow.
constexpr std::int64_t kPixelLimit = std::int64_t(1) << 40;

// The whole pixels a rectangle touches (rounded outward), limited to ±kPixelLimit, or
// nothing when it has a coordinate that is not a number.
inline std::optional<PixelRect> pixelsTouched(const Rect& r) {
    if (std::isnan(r.minX()) || std::isnan(r.minY()) || std::isnan(r.maxX()) || std::isnan(r.maxY()))
        return std::nullopt;
    if (r.isEmpty()) return PixelRect{};
    const double limit = double(kPixelLimit);
    const auto x0 = std::int64_t(std::clamp(std::floor(r.minX()), -limit, limit));
    const auto y0 = std::int64_t(std::clamp(std::floor(r.minY()), -limit, limit));
    const auto x1 = std::int64_t(std::clamp(std::ceil(r.maxX()), -limit, limit));
    const auto y1 = std::int64_t(std::clamp(std::ceil(r.maxY()), -limit, limit));
    if (x1 <= x0 || y1 <= y0) return PixelRect{};
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pelmora::platform
