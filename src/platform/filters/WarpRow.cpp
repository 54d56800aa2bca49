#include "platform/filters/WarpRow.h"

#include <cmath>
#include <cstring>

#include "platform/filters/WideVectors.h"

// Built with floating-point contraction off: four pixels are mixed at once where the
// pixel-by-pixel path mixes one, and a fused multiply-add in one and not the other would
// round differently.
namespace pelmora::platform {

namespace {

using namespace vectors;

// The bilinear mix of one sample's four neighbours.
[[gnu::always_inline]] inline void storeBilinear(std::uint8_t* o, Floats4 p00, Floats4 p10, Floats4 p01, Floats4 p11,
                                                 float tx, float ty) {
    const Floats4 bottom = p00 + (p10 - p00) * tx;
    const Floats4 top = p01 + (p11 - p01) * tx;
    storePixel(o, bottom + (top - bottom) * ty);
}

// The components of the left and of the right pixel of four pairs of pixels (8-byte words
// as eight whole numbers), as floats.
[[gnu::always_inline]] inline Floats16 leftPixels(Ints8 words) {
    const Ints16 shifts = {0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
    const Ints16 q = __builtin_shufflevector(words, words, 0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
    return __builtin_convertvector(q >> shifts & 0xff, Floats16);
}
[[gnu::always_inline]] inline Floats16 rightPixels(Ints8 words) {
    const Ints16 shifts = {0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
    const Ints16 q = __builtin_shufflevector(words, words, 1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7);
    return __builtin_convertvector(q >> shifts & 0xff, Floats16);
}

// storeBilinear for four samples, component by component in the same order. Each sample's
// neighbours come as two 8-byte words, a pixel and the one to its right, from the lower and
// the upper row.
[[gnu::always_inline]] inline void storeBilinear4(std::uint8_t* o, const std::int64_t* lower,
                                                  const std::int64_t* upper, Floats4 tx4, Floats4 ty4) {
    const Longs4 l = {lower[0], lower[1], lower[2], lower[3]}, u = {upper[0], upper[1], upper[2], upper[3]};
    const Ints8 lw = reinterpret_cast<Ints8>(l), uw = reinterpret_cast<Ints8>(u);
    // The weights are spread from eight lanes: spreading four straight to sixteen goes
    // through memory and stalls on the store.
    const Floats8 t = __builtin_shufflevector(tx4, ty4, 0, 1, 2, 3, 4, 5, 6, 7);
    const Floats16 tx = __builtin_shufflevector(t, t, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const Floats16 ty = __builtin_shufflevector(t, t, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const Floats16 p00 = leftPixels(lw), p10 = rightPixels(lw), p01 = leftPixels(uw), p11 = rightPixels(uw);
    const Floats16 bottom = p00 + (p10 - p00) * tx;
    const Floats16 top = p01 + (p11 - p01) * tx;
    const Bytes16 b = floatsToBytes(bottom + (top - bottom) * ty);
    std::memcpy(o, &b, sizeof b);
}

// One pixel of the warp at homogeneous source position (px, py, pw).
[[gnu::always_inline]] inline void warpPixel(const PixelPlane& source, double px, double py, double pw, double lowX,
                                             double highX, double lowY, double highY, std::uint8_t* o) {
    const PixelRect& r = source.rect;
    if (!(std::abs(pw) > 1e-12)) {
        std::memset(o, 0, 4);
        return;
    }
    const double inv = 1 / pw;
    const double fx = px * inv, fy = py * inv;
    if (!(fx >= lowX && fx <= highX && fy >= lowY && fy <= highY)) {
        std::memset(o, 0, 4);
        return;
    }
    const double flx = std::floor(fx), fly = std::floor(fy);
    const auto ix = std::int64_t(flx), iy = std::int64_t(fly);
    const float tx = float(fx - flx), ty = float(fy - fly);
    if (ix >= r.x && ix + 1 < r.maxX() && iy >= r.y && iy + 1 < r.maxY()) {
        const std::uint8_t* lower = source.pixelAt(ix, iy);
        const std::uint8_t* upper = lower - source.stride;
        storeBilinear(o, pixelFloats(lower), pixelFloats(lower + 4), pixelFloats(upper), pixelFloats(upper + 4), tx,
                      ty);
        return;
    }
    auto at = [&](std::int64_t x, std::int64_t y) {
        const Floats4 none = {};
        if (x < r.x || x >= r.maxX() || y < r.y || y >= r.maxY()) return none;
        return pixelFloats(source.pixelAt(x, y));
    };
    storeBilinear(o, at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1), tx, ty);
}

// Rounds down values of magnitude below 2^51: adding and taking away 1.5 x 2^52 rounds to
// the nearest whole number, one too many when that lies above.
[[gnu::always_inline]] inline Doubles4 floorSmall(Doubles4 v) {
    const Doubles4 shift = Doubles4{} + 6755399441055744.0;
    const Doubles4 nearest = (v + shift) - shift;
    return nearest > v ? nearest - 1.0 : nearest;
}

// Four pixels at a time pay off where a register holds sixteen floats; with narrower
// vectors the widening shifts and permutes cost more than they save, and builds made for
// the baseline alone go pixel by pixel too.
bool groupsPayOff() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PELMORA_SINGLE_VERSION_KERNELS)
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide;
#else
    return false;
#endif
}

}  // namespace

// Four pixels are placed at a time. Their positions still advance one pixel after another,
// so each is the same double a pixel-by-pixel walk gives; the divides, floors and checks of
// the four run side by side, and when all four samples have their neighbours inside the
// source they are read and mixed without further checks. Other groups go pixel by pixel.
PELMORA_WIDE_VECTORS void warpRow(const PixelPlane& source, double px, double py, double pw, double stepX,
                                  double stepY, double stepW, double lowX, double highX, double lowY, double highY,
                                  std::uint8_t* out, std::int64_t count) {
    const PixelRect& r = source.rect;
    const std::ptrdiff_t stride = source.stride;
    std::int64_t i = 0;
    // Groups need floorSmall to hold and the columns and rows to fit 32 bits.
    const double small = 0x1p50;
    const bool groups = groupsPayOff() && lowX > -small && highX < small && lowY > -small && highY < small &&
                        r.width < (std::int64_t(1) << 31) && r.height < (std::int64_t(1) << 31);
    if (groups) {
        const Doubles4 none = {};
        const Doubles4 firstX = none + double(r.x), lastX = none + double(r.maxX() - 2);
        const Doubles4 firstY = none + double(r.y), lastY = none + double(r.maxY() - 2);
        const Doubles4 topRow = none + double(r.maxY() - 1);
        for (; i + 4 <= count; i += 4) {
            double xs[4], ys[4], ws[4];
            for (int k = 0; k < 4; ++k, px += stepX, py += stepY, pw += stepW) {
                xs[k] = px;
                ys[k] = py;
                ws[k] = pw;
            }
            const Doubles4 x = {xs[0], xs[1], xs[2], xs[3]};
            const Doubles4 y = {ys[0], ys[1], ys[2], ys[3]};
            const Doubles4 w = {ws[0], ws[1], ws[2], ws[3]};
            const Doubles4 inv = (none + 1.0) / w;
            const Doubles4 fx = x * inv, fy = y * inv;
            const Doubles4 flx = floorSmall(fx), fly = floorSmall(fy);
            const Longs4 inside = ((w > 1e-12) | (w < -1e-12)) & (fx >= lowX) & (fx <= highX) & (fy >= lowY) &
                                  (fy <= highY) & (flx >= firstX) & (flx <= lastX) & (fly >= firstY) &
                                  (fly <= lastY);
            const Longs4 pairs = inside & __builtin_shufflevector(inside, inside, 2, 3, 0, 1);
            std::uint8_t* o = out + i * 4;
            if (!(pairs[0] & pairs[1])) {
                for (int k = 0; k < 4; ++k)
                    warpPixel(source, xs[k], ys[k], ws[k], lowX, highX, lowY, highY, o + k * 4);
                continue;
            }
            const Floats4 tx = __builtin_convertvector(fx - flx, Floats4);
            const Floats4 ty = __builtin_convertvector(fy - fly, Floats4);
            const Ints4 columns = __builtin_convertvector(flx - firstX, Ints4);
            const Ints4 rows = __builtin_convertvector(topRow - fly, Ints4);
            std::int64_t lowerWords[4], upperWords[4];
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t* lower =
                    source.data + std::ptrdiff_t(rows[k]) * stride + std::ptrdiff_t(columns[k]) * 4;
                std::memcpy(&lowerWords[k], lower, 8);
                std::memcpy(&upperWords[k], lower - stride, 8);
            }
            storeBilinear4(o, lowerWords, upperWords, tx, ty);
        }
    }
    for (; i < count; ++i, px += stepX, py += stepY, pw += stepW)
        warpPixel(source, px, py, pw, lowX, highX, lowY, highY, out + i * 4);
}

}  // namespace pelmora::platform
