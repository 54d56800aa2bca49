/*
 * Carries out a BalancePlan's padding: the crop is drawn inside an opaque fill colour. Pixels are
 * four premultiplied components with alpha last, 8 or 16 bits each; level converts between the two
 * depths. paddedImage checks sizes and allocates an uninitialised buffer. drawPadded then writes
 * every row across the render pool: pure fill outside the crop's rows, else fill, the crop row
 * composited over fill, and fill again. balanceEdges chains the plan, the crop and the padding,
 * falling back to the last result that succeeded.
 */
#include "render/BalanceEdges.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/tasks/RenderPool.h"
#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::Image;
using platform::ImageBuffer;
using platform::PixelDepth;

namespace {

// Rows per task when the padded bitmap is written across the render pool.
constexpr int rowsPerTask = 32;

// The levels of one component type, and a unit colour component in them.
template <typename Component>
struct Levels {
    static constexpr std::uint32_t max = std::numeric_limits<Component>::max();

    // Non-finite input clamps into 0 to 1 before scaling, so 1.0 gives 255 or 65535.
    static Component fromUnit(double value) {
        const double level = platform::clampedFinite(value, 0, 1) * double(max);
        return Component(platform::roundedInt(level).value_or(0));
    }
};

// A level of one depth in the levels of another.
template <typename Out, typename In>
std::uint32_t level(In value) {
    if constexpr (sizeof(Out) == sizeof(In)) {
        return value;
    } else if constexpr (sizeof(Out) < sizeof(In)) {
        // A rounded 16-to-8 conversion: 32768 gives (32768·255 + 32767) / 65535 = 128, and 65535
        // gives 255.
        return (std::uint32_t(value) * 255u + 32767u) / 65535u;
    } else {
        // Multiplying by 257 repeats the byte, so 255 becomes 65535.
        return std::uint32_t(value) * 257u;
    }
}

// Source-over of one premultiplied pixel onto the opaque fill.
template <typename Out>
void composite(const std::uint32_t (&source)[4], const Out (&fill)[4], Out* out) {
    // 64-bit arithmetic holds fill·under plus the rounding term at 16 bits.
    constexpr std::uint64_t max = Levels<Out>::max;
    // The fill shows through in proportion to the source's missing alpha. At 8 bits, alpha 128
    // over a fill component of 200 adds (200·127 + 127) / 255 = 100 to the source component.
    const std::uint64_t under = max - source[3];
    for (int c = 0; c < 4; ++c) {
        // Clamped, so a component above its alpha cannot wrap round.
        out[c] = Out(std::min<std::uint64_t>(max, source[c] + (fill[c] * under + max / 2) / max));
    }
}

// Source components are read with memcpy, not through a cast pointer, so a 16-bit row needs no
// particular alignment.
template <typename Out, typename In>
void drawRow(const std::uint8_t* sourceRow, int width, const Out (&fill)[4], Out* out) {
    In pixel[4];
    std::uint32_t levels[4];
    if constexpr (sizeof(Out) == sizeof(In)) {
        // Most of a screenshot is opaque and hides the fill: copy the row whole, then
        // composite only the pixels that let the fill show through.
        std::memcpy(out, sourceRow, std::size_t(width) * sizeof pixel);
        // The copied row is composited in place, its own components serving as the source.
        for (int x = 0; x < width; ++x, out += 4) {
            if (out[3] == Levels<Out>::max) continue;
            for (int c = 0; c < 4; ++c) levels[c] = out[c];
            composite(levels, fill, out);
        }
    } else {
        for (int x = 0; x < width; ++x, out += 4) {
            std::memcpy(pixel, sourceRow + std::size_t(x) * sizeof pixel, sizeof pixel);
            for (int c = 0; c < 4; ++c) levels[c] = level<Out>(pixel[c]);
            composite(levels, fill, out);
        }
    }
}

template <typename Out>
void fillRun(Out* out, int count, const Out (&fill)[4]) {
    for (int x = 0; x < count; ++x, out += 4) std::memcpy(out, fill, sizeof fill);
}

template <typename Out>
Image drawPadded(ImageBuffer buffer, const Image& crop, int padX, int padY,
                 const RGBAColor& colour) {
    const Out fill[4] = {Levels<Out>::fromUnit(colour.red), Levels<Out>::fromUnit(colour.green),
                         Levels<Out>::fromUnit(colour.blue), Out(Levels<Out>::max)};
    // The source depth picks the reader independently of the output depth, so every depth pair is
    // handled.
    const bool deepSource = crop.depth() == PixelDepth::sixteen;
    const int width = buffer.width();
    // Each task writes only its own rows, so the buffer is shared by reference without locking.
    platform::RenderPool::shared().parallelFor(
        buffer.height(), rowsPerTask, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                Out* out = reinterpret_cast<Out*>(buffer.row(y));
                const int sourceY = y - padY;
                if (sourceY < 0 || sourceY >= crop.height()) {
                    fillRun(out, width, fill);
                    continue;
                }
                fillRun(out, padX, fill);
                // Four components per pixel: the crop starts padX pixels in.
                Out* content = out + 4 * std::size_t(padX);
                if (deepSource) {
                    drawRow<Out, std::uint16_t>(crop.row(sourceY), crop.width(), fill, content);
                } else {
                    drawRow<Out, std::uint8_t>(crop.row(sourceY), crop.width(), fill, content);
                }
                fillRun(content + 4 * std::size_t(crop.width()), padX, fill);
            }
        });
    return std::move(buffer).freeze();
}

}  // namespace

std::optional<Image> paddedImage(const Image& crop, int padX, int padY,
                                 const RGBAColor& fill, PixelDepth depth) {
    if (crop.isNull() || padX < 0 || padY < 0) return std::nullopt;
    // 64-bit sums catch widths beyond int; a crop 2147483640 wide with padX 10 is refused.
    const std::int64_t width = std::int64_t(crop.width()) + 2 * std::int64_t(padX);
    const std::int64_t height = std::int64_t(crop.height()) + 2 * std::int64_t(padY);
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    // No initial fill is needed: every pixel of every row is written by drawPadded.
    auto buffer = ImageBuffer::make(int(width), int(height), depth,
                                    ImageBuffer::Initial::uninitialised);
    if (!buffer) return std::nullopt;
    if (depth == PixelDepth::sixteen) {
        return drawPadded<std::uint16_t>(std::move(*buffer), crop, padX, padY, fill);
    }
    return drawPadded<std::uint8_t>(std::move(*buffer), crop, padX, padY, fill);
}

Image balanceEdges(const Image& image) {
    const auto plan = balancePlan(image);
    if (!plan) return image;
    const auto crop = croppedImage(image, plan->cropRect);
    if (!crop) return image;
    // A plan with no padding, or one marked crop-only, ends at the crop.
    if (plan->padX + plan->padY < 1 || plan->cropOnly) return *crop;
    // A deep screenshot stays deep; when no deep bitmap can be had, an 8-bit one will do.
    std::optional<Image> padded;
    // A deep crop is padded at 16 bits first; if that bitmap cannot be made, 8 bits is tried, then
    // the unpadded crop is returned.
    if (crop->depth() == PixelDepth::sixteen) {
        padded = paddedImage(*crop, plan->padX, plan->padY, plan->fill, PixelDepth::sixteen);
    }
    if (!padded) padded = paddedImage(*crop, plan->padX, plan->padY, plan->fill, PixelDepth::eight);
    return padded ? *padded : *crop;
}

}  // namespace pelmora
