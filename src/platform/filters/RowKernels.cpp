#include "platform/filters/RowKernels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/filters/ColorMatrix.h"
#include "platform/filters/WideVectors.h"

// Built with floating-point contraction off: a fused multiply-add on one instruction set
// and not on another would round differently.
namespace pelmora::platform {

namespace {

using namespace vectors;

// Each pixel's component `c` in all four of its lanes.
template <int c>
[[gnu::always_inline]] inline Floats16 spread(Floats16 v) {
    return __builtin_shufflevector(v, v, c, c, c, c, 4 + c, 4 + c, 4 + c, 4 + c, 8 + c, 8 + c, 8 + c, 8 + c, 12 + c,
                                   12 + c, 12 + c, 12 + c);
}

// Lanes of one pixel position (the alpha ones) set to `alpha`, the others kept.
[[gnu::always_inline]] inline Floats16 withAlpha(Floats16 v, Floats16 alpha) {
    return __builtin_shufflevector(v, alpha, 0, 1, 2, 19, 4, 5, 6, 23, 8, 9, 10, 27, 12, 13, 14, 31);
}

}  // namespace

PELMORA_WIDE_VECTORS void bytesToFloats(const std::uint8_t* in, float* out, int count) {
    const int n = count * 4;
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        Floats16 v[4];
        bytes64ToFloats(in + k, v);
        for (int q = 0; q < 4; ++q) storeFloats(out + k + 16 * q, v[q]);
    }
    for (; k + 16 <= n; k += 16) {
        // Widened by shifts within whole words, as WideVectors.h does: a byte conversion
        // would come out one lane at a time.
        Ints4 words;
        std::memcpy(&words, in + k, sizeof words);
        const Ints16 shifts = {0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
        const Ints16 spread = __builtin_shufflevector(words, words, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
        storeFloats(out + k, __builtin_convertvector(spread >> shifts & 0xff, Floats16));
    }
    for (; k < n; ++k) out[k] = float(in[k]);
}

PELMORA_WIDE_VECTORS void floatsToBytes(const float* in, std::uint8_t* out, int count) {
    const int n = count * 4;
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const Bytes16 b = vectors::floatsToBytes(loadFloats(in + k));
        std::memcpy(out + k, &b, sizeof b);
    }
    for (; k < n; ++k) out[k] = std::uint8_t(int(std::min(std::max(in[k] + 0.5f, 0.0f), 255.0f)));
}

PELMORA_WIDE_VECTORS void applyMatrix(const ColorMatrix& m, float* pixels, int count) {
    const std::array<const std::array<double, 4>*, 4> vectors{&m.rVector, &m.gVector, &m.bVector, &m.aVector};
    // column[c]: the weight of input component c in each output component, for four pixels.
    Floats16 column[4];
    for (int c = 0; c < 4; ++c)
        for (int lane = 0; lane < 16; ++lane)
            column[c][lane] = float((*vectors[std::size_t(lane % 4)])[std::size_t(c)]);
    const Floats16 zero = {}, one = zero + 1.0f;
    auto pixelsAt = [&](float* p) {
        const Floats16 v = loadFloats(p);
        const Floats16 a = spread<3>(v) / 255;
        // Colour only where there is alpha; unpremultiplied and at most 1.
        Floats16 c = v / 255.0f / a;
        c = one < c ? one : c;
        c = a > zero ? c : zero;
        const Floats16 colour = withAlpha(c, a);
        Floats16 result = column[0] * spread<0>(colour) + column[1] * spread<1>(colour) +
                          column[2] * spread<2>(colour) + column[3] * spread<3>(colour);
        result = result < zero ? zero : result;
        result = one < result ? one : result;
        const Floats16 alpha = spread<3>(result);
        storeFloats(p, withAlpha(result * alpha * 255.0f, alpha * 255));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) pixelsAt(pixels + i * 4);
    if (i < count) {
        // The last pixels through a padded copy.
        float tail[16] = {};
        std::memcpy(tail, pixels + i * 4, sizeof(float) * std::size_t(count - i) * 4);
        pixelsAt(tail);
        std::memcpy(pixels + i * 4, tail, sizeof(float) * std::size_t(count - i) * 4);
    }
}

PELMORA_WIDE_VECTORS void composite(float* top, const float* back, int count, bool atop) {
    const Floats16 zero = {}, one = zero + 1;
    auto pixelsAt = [&](float* s, const float* b) {
        const Floats16 v = loadFloats(s), w = loadFloats(b);
        const Floats16 keep = 1 - spread<3>(v) / 255;
        const Floats16 under = atop ? spread<3>(w) / 255 : one;
        storeFloats(s, v * under + w * keep);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) pixelsAt(top + i * 4, back + i * 4);
    if (i < count) {
        float s[16] = {}, b[16] = {};
        const std::size_t bytes = sizeof(float) * std::size_t(count - i) * 4;
        std::memcpy(s, top + i * 4, bytes);
        std::memcpy(b, back + i * 4, bytes);
        pixelsAt(s, b);
        std::memcpy(top + i * 4, s, bytes);
    }
}

PELMORA_WIDE_VECTORS void blendWithMask(float* top, const float* back, const float* mask, int count) {
    const Floats16 zero = {}, one = zero + 1;
    auto pixelsAt = [&](float* s, const float* b, const float* g) {
        const Floats16 grey = loadFloats(g);
        // Grey level by luminance; a grey mask has equal components.
        Floats16 m = (0.2126f * spread<0>(grey) + 0.7152f * spread<1>(grey) + 0.0722f * spread<2>(grey)) / 255;
        m = m > zero ? m : zero;
        m = m < one ? m : one;
        storeFloats(s, loadFloats(s) * m + loadFloats(b) * (1 - m));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) pixelsAt(top + i * 4, back + i * 4, mask + i * 4);
    if (i < count) {
        float s[16] = {}, b[16] = {}, g[16] = {};
        const std::size_t bytes = sizeof(float) * std::size_t(count - i) * 4;
        std::memcpy(s, top + i * 4, bytes);
        std::memcpy(b, back + i * 4, bytes);
        std::memcpy(g, mask + i * 4, bytes);
        pixelsAt(s, b, g);
        std::memcpy(top + i * 4, s, bytes);
    }
}

}  // namespace pelmora::platform
