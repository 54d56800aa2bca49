#include "platform/filters/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/image/PixelStore.h"
#include "platform/tasks/RenderPool.h"
#include "platform/filters/WideVectors.h"

namespace pelmora::platform {

namespace {

using namespace vectors;

// Below this sigma three boxes are too coarse a stand-in, so the true kernel is used.
constexpr double kBoxSigma = 5.0;
// Beyond this the blur would reach further than any bitmap is wide.
constexpr double kLargestSigma = 100000.0;

// How one line is filtered: taps of a Gaussian truncated at three sigma, or three box
// passes whose variances add up to sigma squared (their cascade is close to a Gaussian).
struct BlurPlan {
    std::vector<float> taps;  // empty when boxes are used
    std::array<int, 3> boxRadii{};
    int reach = 0;
    // Wide blurs run on a copy reduced by this factor (1: none), blurred with lowSigma.
    int reduction = 1;
    double lowSigma = 0;
};

// A blur this wide has no detail left that a copy reduced by `reduction` could lose, so it
// runs there: averaged down, blurred, interpolated back up. Down- and up-sampling add the
// variances of a box and of a tent, which the reduced blur leaves out.
constexpr double kReducedSigma = 10.0;

std::optional<BlurPlan> planFor(double sigma, bool boxes = false) {
    if (!(sigma > 0) || !std::isfinite(sigma) || sigma > kLargestSigma) return std::nullopt;
    BlurPlan plan;
    // A reduced copy is never reduced again: its plan keeps one reduction and one sigma.
    if (sigma >= kReducedSigma && !boxes) {
        const int f = sigma >= 2 * kReducedSigma ? 4 : 2;
        const double added = (f * f - 1) / 12.0 + (f * f - 1) / 6.0;
        const double low = std::sqrt(std::max(sigma * sigma - added, 1.0)) / f;
        // The reduced copy is blurred with boxes even where its sigma is small, which the
        // reduction keeps at four pixels or more: the taps would cost more than all else.
        const auto inner = planFor(low, true);
        if (!inner) return std::nullopt;
        plan = *inner;
        plan.reduction = f;
        plan.lowSigma = low;
        // The reduced blur's reach, a neighbour for the interpolation, and a block of slack.
        plan.reach = f * (inner->reach + 2);
        return plan;
    }
    if (sigma < kBoxSigma && !boxes) {
        const int radius = std::max(1, int(std::ceil(3 * sigma)));
        plan.taps.resize(std::size_t(2 * radius + 1));
        double sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += std::exp(-0.5 * (i * i) / (sigma * sigma));
        for (int i = -radius; i <= radius; ++i)
            plan.taps[std::size_t(i + radius)] = float(std::exp(-0.5 * (i * i) / (sigma * sigma)) / sum);
        plan.reach = radius;
        return plan;
    }
    // Widths wl and wl + 2 (both odd) in the mix whose variance comes nearest sigma^2.
    const double variance = sigma * sigma;
    int lower = int(std::floor(std::sqrt(12 * variance / 3 + 1)));
    if (lower % 2 == 0) --lower;
    const double mix = (12 * variance - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int narrow = std::clamp(int(std::lround(mix)), 0, 3);
    for (int i = 0; i < 3; ++i) plan.boxRadii[std::size_t(i)] = (i < narrow ? lower : lower + 2) / 2;
    plan.reach = plan.boxRadii[0] + plan.boxRadii[1] + plan.boxRadii[2];
    return plan;
}

// Lines are filtered several at a time: an element is E floats (E / 4 pixels of as many
// independent lines side by side), so every step is plain vector arithmetic. `load(i, v)`
// gives element i of the extended line (count + 2 reach elements, edges included), either
// where it already lies or written into v, and `store(j, v)` takes output element j.

// Three running box sums in one sweep. Each stage keeps a ring of its last inputs to
// subtract them again, so the working set stays a few kilobytes however long the line;
// the normalisation of all three stages is applied once, at the end.
template <int E, typename Load, typename Store>
void boxCascade(int count, const BlurPlan& plan, Load&& load, Store&& store, std::vector<float>& scratch) {
    constexpr int N = E / 16;
    const int w0 = 2 * plan.boxRadii[0] + 1, w1 = 2 * plan.boxRadii[1] + 1, w2 = 2 * plan.boxRadii[2] + 1;
    scratch.assign(std::size_t(w0 + w1 + w2 + 1) * E, 0.0f);
    float* ring0 = scratch.data();
    float* ring1 = ring0 + std::size_t(w0) * E;
    float* ring2 = ring1 + std::size_t(w1) * E;
    float* value = ring2 + std::size_t(w2) * E;
    Floats16 s0[N] = {}, s1[N] = {}, s2[N] = {};
    const float scale = 1.0f / (float(w0) * float(w1) * float(w2));
    const int inputs = count + (w0 - 1) + (w1 - 1) + (w2 - 1);
    int k0 = 0, k1 = 0, k2 = 0;  // ring positions
    for (int t = 0; t < inputs; ++t) {
        const float* in = load(t, value);
        float* slot0 = ring0 + k0 * E;
        for (int n = 0; n < N; ++n) {
            const Floats16 v = loadFloats(in + 16 * n);
            s0[n] += v - loadFloats(slot0 + 16 * n);
            storeFloats(slot0 + 16 * n, v);
        }
        if (++k0 == w0) k0 = 0;
        const int j0 = t - (w0 - 1);
        if (j0 < 0) continue;
        float* slot1 = ring1 + k1 * E;
        for (int n = 0; n < N; ++n) {
            s1[n] += s0[n] - loadFloats(slot1 + 16 * n);
            storeFloats(slot1 + 16 * n, s0[n]);
        }
        if (++k1 == w1) k1 = 0;
        const int j1 = j0 - (w1 - 1);
        if (j1 < 0) continue;
        float* slot2 = ring2 + k2 * E;
        for (int n = 0; n < N; ++n) {
            s2[n] += s1[n] - loadFloats(slot2 + 16 * n);
            storeFloats(slot2 + 16 * n, s1[n]);
        }
        if (++k2 == w2) k2 = 0;
        const int j2 = j1 - (w2 - 1);
        if (j2 < 0) continue;
        for (int n = 0; n < N; ++n) storeFloats(value + 16 * n, s2[n] * scale);
        store(j2, value);
    }
}

// The true Gaussian: the extended line is gathered, convolved with the taps, handed out.
template <int E, typename Load, typename Store>
void tapLine(int count, const BlurPlan& plan, Load&& load, Store&& store, std::vector<float>& scratch) {
    const int n = int(plan.taps.size());
    const int length = count + n - 1;
    scratch.resize(std::size_t(length + 1) * E);
    float* line = scratch.data();
    float* value = line + std::size_t(length) * E;
    for (int t = 0; t < length; ++t) {
        float* slot = line + std::size_t(t) * E;
        const float* in = load(t, slot);
        if (in != slot) std::memcpy(slot, in, sizeof(float) * E);
    }
    constexpr int N = E / 16;
    // Narrow elements go several outputs at a time, each tap's weight read once for all;
    // every output still adds its taps in the same order.
    constexpr int M = N == 1 ? 4 : 1;
    const float* taps = plan.taps.data();
    int i = 0;
    for (; i + M <= count; i += M) {
        Floats16 acc[M][N] = {};
        for (int t = 0; t < n; ++t) {
            const float w = taps[t];
            const float* p = line + std::size_t(i + t) * E;
            for (int o = 0; o < M; ++o)
                for (int k = 0; k < N; ++k) acc[o][k] += loadFloats(p + std::size_t(o) * E + 16 * k) * w;
        }
        for (int o = 0; o < M; ++o) {
            for (int k = 0; k < N; ++k) storeFloats(value + 16 * k, acc[o][k]);
            store(i + o, value);
        }
    }
    for (; i < count; ++i) {
        Floats16 acc[N] = {};
        for (int t = 0; t < n; ++t) {
            const float w = taps[t];
            const float* p = line + std::size_t(i + t) * E;
            for (int k = 0; k < N; ++k) acc[k] += loadFloats(p + 16 * k) * w;
        }
        for (int k = 0; k < N; ++k) storeFloats(value + 16 * k, acc[k]);
        store(i, value);
    }
}

template <int E, typename Load, typename Store>
void blurLine(int count, const BlurPlan& plan, Load&& load, Store&& store) {
    thread_local std::vector<float> scratch;
    if (plan.taps.empty())
        boxCascade<E>(count, plan, load, store, scratch);
    else
        tapLine<E>(count, plan, load, store, scratch);
}

inline std::uint8_t toByte(float v) {
    v = std::min(std::max(v + 0.5f, 0.0f), 255.0f);
    return std::uint8_t(int(v));
}

// Index of the source position i (0 ..< size) to read for position p, or -1 for nothing.
inline std::int64_t sourceIndex(std::int64_t p, std::int64_t size, BlurEdges edges) {
    if (p >= 0 && p < size) return p;
    if (edges == BlurEdges::transparent || size <= 0) return -1;
    return p < 0 ? 0 : size - 1;
}

constexpr int kRowsTogether = 4;      // lines filtered side by side in the horizontal pass
constexpr int kColumnsTogether = 16;  // columns of one vertical strip: one cache line

// Horizontal pass: rows [rowBegin, rowEnd) (filter y) of `source` into the same rows of
// `target`, over target's columns. The rows of a group are first interleaved, pixel by
// pixel, into one line of bytes extended by the edge rule, so the filter reads whole
// elements without a branch; results go back into that line behind the reading position
// and are spread out to the rows at the end, which keeps the cache footprint small.
PELMORA_WIDE_VECTORS void blurRows(const PixelPlane& source, const PixelPlane& target, std::int64_t rowBegin,
                                   std::int64_t rowEnd, const BlurPlan& plan, BlurEdges edges) {
    constexpr int E = 4 * kRowsTogether;
    const int count = int(target.rect.width);
    const int length = count + 2 * plan.reach;
    const std::int64_t firstColumn = target.rect.x - plan.reach - source.rect.x;
    // The stretch of the extended line that lies inside the source row.
    const int inBegin = int(std::clamp<std::int64_t>(-firstColumn, 0, length));
    const int inEnd = int(std::clamp<std::int64_t>(source.rect.width - firstColumn, inBegin, length));
    thread_local std::vector<std::uint8_t> woven;
    woven.resize(std::size_t(length) * E + 64);  // the last element is read 64 bytes wide
    for (std::int64_t y0 = rowBegin; y0 < rowEnd; y0 += kRowsTogether) {
        const int lines = int(std::min<std::int64_t>(kRowsTogether, rowEnd - y0));
        for (int l = 0; l < kRowsTogether; ++l) {
            const std::int64_t sy = l < lines ? sourceIndex(y0 + l - source.rect.y, source.rect.height, edges) : -1;
            std::uint8_t* line = woven.data() + l * 4;
            if (sy < 0) {
                for (int t = 0; t < length; ++t) std::memset(line + t * E, 0, 4);
                continue;
            }
            const std::uint8_t* row = source.rowAt(source.rect.y + sy);
            for (int t = inBegin; t < inEnd; ++t) std::memcpy(line + t * E, row + (firstColumn + t) * 4, 4);
            auto edge = [&](int t) {
                const std::int64_t sx = sourceIndex(firstColumn + t, source.rect.width, edges);
                if (sx < 0)
                    std::memset(line + t * E, 0, 4);
                else
                    std::memcpy(line + t * E, row + sx * 4, 4);
            };
            for (int t = 0; t < inBegin; ++t) edge(t);
            for (int t = inEnd; t < length; ++t) edge(t);
        }
        auto load = [&](int t, float* v) -> const float* {
            for (int n = 0; n < E / 16; ++n)
                storeFloats(v + 16 * n, paddedBytesToFloats(woven.data() + std::size_t(t) * E + 16 * n));
            return v;
        };
        auto store = [&](int j, const float* v) {
            for (int n = 0; n < E / 16; ++n) {
                const Bytes16 bytes = floatsToBytes(loadFloats(v + 16 * n));
                std::memcpy(woven.data() + std::size_t(j) * E + 16 * n, &bytes, sizeof bytes);
            }
        };
        blurLine<E>(count, plan, load, store);
        for (int l = 0; l < lines; ++l) {
            std::uint8_t* row = target.rowAt(y0 + l);
            const std::uint8_t* line = woven.data() + l * 4;
            for (int j = 0; j < count; ++j) std::memcpy(row + j * 4, line + j * E, 4);
        }
    }
}

// Vertical pass: columns [columnBegin, columnEnd) (offsets into destination's columns)
// from `source` (same columns, its own rows) into destination.
PELMORA_WIDE_VECTORS void blurColumns(const PixelPlane& source, const PixelPlane& destination, int columnBegin, int columnEnd,
                 const BlurPlan& plan, BlurEdges edges) {
    constexpr int E = 4 * kColumnsTogether;
    const int count = int(destination.rect.height);
    const std::int64_t firstRow = destination.rect.y - plan.reach - source.rect.y;
    for (int x0 = columnBegin; x0 < columnEnd; x0 += kColumnsTogether) {
        const int bytes = std::min(kColumnsTogether, columnEnd - x0) * 4;
        auto load = [&](int t, float* v) -> const float* {
            const std::int64_t sy = sourceIndex(firstRow + t, source.rect.height, edges);
            if (sy < 0) {
                for (int k = 0; k < E; ++k) v[k] = 0;
                return v;
            }
            const std::uint8_t* p = source.rowAt(source.rect.y + sy) + std::size_t(x0) * 4;
            if (bytes == E) {
                static_assert(E == 64, "a strip is one 64-byte line of each row");
                Floats16 q[4];
                bytes64ToFloats(p, q);
                for (int n = 0; n < 4; ++n) storeFloats(v + 16 * n, q[n]);
            } else {
                for (int k = 0; k < E; ++k) v[k] = k < bytes ? float(p[k]) : 0.0f;
            }
            return v;
        };
        auto store = [&](int j, const float* v) {
            std::uint8_t* p = destination.rowAt(destination.rect.y + j) + std::size_t(x0) * 4;
            if (bytes == E) {
                for (int n = 0; n < E / 16; ++n) {
                    const Bytes16 b = floatsToBytes(loadFloats(v + 16 * n));
                    std::memcpy(p + 16 * n, &b, sizeof b);
                }
            } else {
                for (int k = 0; k < bytes; ++k) p[k] = toByte(v[k]);
            }
        };
        blurLine<E>(count, plan, load, store);
    }
}

typedef std::uint16_t Shorts32 __attribute__((vector_size(64)));
typedef std::uint16_t Shorts16 __attribute__((vector_size(32)));
typedef std::uint16_t Shorts8 __attribute__((vector_size(16)));

// Of sixteen-bit lanes holding two components of each pixel in turn: the sums of
// neighbouring pixels, half as many lanes.
[[gnu::always_inline]] inline Shorts16 pixelPairSums(Shorts32 v) {
    return __builtin_shufflevector(v, v, 0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29) +
           __builtin_shufflevector(v, v, 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31);
}
[[gnu::always_inline]] inline Shorts8 pixelPairSums(Shorts16 v) {
    return __builtin_shufflevector(v, v, 0, 1, 4, 5, 8, 9, 12, 13) +
           __builtin_shufflevector(v, v, 2, 3, 6, 7, 10, 11, 14, 15);
}

// One row of the reduced copy: the f x f blocks of full-size pixels (the edge rule
// supplying those beyond the source) averaged into row j of `low`. Where sixteen
// columns lie inside the source they are summed in whole numbers, the even and the odd
// components apart, and rounded once: an average of f x f levels (f a power of two) is
// exact, so this is the very rounding of the pixel-by-pixel path at the edges.
PELMORA_WIDE_VECTORS void reduceRow(const PixelPlane& source, const PixelPlane& low, std::int64_t j, std::int64_t gx0,
                                    std::int64_t gy0, int f, BlurEdges edges) {
    const int lw = int(low.rect.width);
    const PixelRect& r = source.rect;
    const std::uint8_t* rows[4] = {};
    for (int k = 0; k < f; ++k) {
        const std::int64_t sy = sourceIndex(gy0 + j * f + k - r.y, r.height, edges);
        rows[k] = sy < 0 ? nullptr : source.rowAt(r.y + sy);
    }
    const float scale = 1.0f / float(f * f);
    const int shift = f == 4 ? 4 : 2;
    const std::uint16_t half = std::uint16_t(f * f / 2);
    std::uint8_t* out = low.rowAt(j);
    const int perBlock = 16 / f;  // reduced pixels from sixteen full-size columns
    int i = 0;
    while (i < lw) {
        const std::int64_t column = gx0 + std::int64_t(i) * f - r.x;  // first source column
        if (i + perBlock <= lw && column >= 0 && column + 16 <= r.width) {
            Shorts32 even = {}, odd = {};  // components 0 and 2; 1 and 3
            for (int k = 0; k < f; ++k) {
                if (!rows[k]) continue;
                Shorts32 v;
                std::memcpy(&v, rows[k] + column * 4, sizeof v);
                even += v & 0xff;
                odd += v >> 8;
            }
            Shorts8 e, o;
            if (f == 4) {
                e = pixelPairSums(pixelPairSums(even));
                o = pixelPairSums(pixelPairSums(odd));
            } else {
                const Shorts16 e2 = pixelPairSums(even), o2 = pixelPairSums(odd);
                // Eight reduced pixels: the first four, then the rest below.
                const Shorts16 lo = (__builtin_shufflevector(e2, o2, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22,
                                                             7, 23) + half) >> shift;
                const Shorts16 hi = (__builtin_shufflevector(e2, o2, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                                             14, 30, 15, 31) + half) >> shift;
                const Bytes16 first = __builtin_convertvector(lo, Bytes16);
                const Bytes16 second = __builtin_convertvector(hi, Bytes16);
                std::memcpy(out + i * 4, &first, sizeof first);
                std::memcpy(out + i * 4 + 16, &second, sizeof second);
                i += perBlock;
                continue;
            }
            const Shorts16 mixed = (__builtin_shufflevector(e, o, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14,
                                                            7, 15) + half) >> shift;
            const Bytes16 bytes = __builtin_convertvector(mixed, Bytes16);
            std::memcpy(out + i * 4, &bytes, sizeof bytes);
            i += perBlock;
            continue;
        }
        Floats4 sum = {};
        for (int k = 0; k < f; ++k) {
            if (!rows[k]) continue;
            for (int c = 0; c < f; ++c) {
                const std::int64_t sx = sourceIndex(column + c, r.width, edges);
                if (sx >= 0) sum += pixelFloats(rows[k] + sx * 4);
            }
        }
        storePixel(out + i * 4, sum * scale);
        ++i;
    }
}

// Sixteen result bytes that nothing reads soon: past the cache when aligned, so the
// write does not first fetch the line it replaces.
[[gnu::always_inline]] inline void storeStreaming(std::uint8_t* p, Bytes16 b) {
#ifdef __SSE2__
    if (reinterpret_cast<std::uintptr_t>(p) % 16 == 0) {
        __m128i v;
        std::memcpy(&v, &b, sizeof v);
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
#endif
    std::memcpy(p, &b, sizeof b);
}

typedef std::uint16_t Levels16 __attribute__((vector_size(32)));

// Between left and right (eighths of a level) at w eighths of the way: the level, rounded.
// Always inlined, like the helpers of WideVectors.h: the vectors never cross between
// functions built for different instruction sets.
template <typename T>
[[gnu::always_inline]] inline T mixEighths(T left, T right, T w) {
    return (left * 8 + (right - left) * w + 32) >> 6;
}

// Four pixels of levels as bytes, past the cache.
[[gnu::always_inline]] inline void storeFour(std::uint8_t* p, Levels16 left, Levels16 right, Levels16 w) {
    storeStreaming(p, __builtin_convertvector(mixEighths(left, right, w), Bytes16));
}

// One destination row interpolated back up from the blurred reduced copy: each full-size
// pixel centre lies between two reduced pixel centres in each direction. With f 2 or 4 the
// weights are eighths, so the interpolation is exact in whole numbers: `line` holds the
// rows' mix in eighths of a level, the result is in sixty-fourths, rounded once. The
// sixteen-bit lanes wrap in between, but each result lies within 0...16383.
PELMORA_WIDE_VECTORS void enlargeRow(const PixelPlane& low, const PixelPlane& destination, std::int64_t y,
                                     std::int64_t gx0, std::int64_t gy0, int f, std::uint16_t* line) {
    const int lw = int(low.rect.width);
    const double v = (double(y - gy0) + 0.5) / f - 0.5;
    const auto j0 = std::int64_t(std::floor(v));
    const int ty = int((v - double(j0)) * 8);
    const std::uint8_t* below = low.rowAt(std::clamp<std::int64_t>(j0, 0, low.rect.height - 1));
    const std::uint8_t* above = low.rowAt(std::clamp<std::int64_t>(j0 + 1, 0, low.rect.height - 1));
    for (int k = 0; k < lw * 4; ++k) line[k] = std::uint16_t(8 * below[k] + ty * (above[k] - below[k]));
    // Per position within a block: the left reduced pixel and the weight of the right one.
    int offset[4];
    std::uint16_t weight[4];
    for (int q = 0; q < f; ++q) {
        const int u = 2 * q + 1 - f;  // the position in halves of a reduced pixel, times f
        offset[q] = u < 0 ? -1 : 0;
        weight[q] = std::uint16_t((u < 0 ? u + 2 * f : u) * 4 / f);
    }
    const PixelRect& d = destination.rect;
    std::uint8_t* out = destination.rowAt(y);
    auto single = [&](std::int64_t x) {
        const std::int64_t rel = x - gx0;
        const int q = int(rel % f);
        const std::int64_t i = std::clamp<std::int64_t>(rel / f + offset[q], 0, lw - 2);
        for (int c = 0; c < 4; ++c)
            out[(x - d.x) * 4 + c] = std::uint8_t(mixEighths(int(line[i * 4 + c]), int(line[(i + 1) * 4 + c]), int(weight[q])));
    };
    // Up to the first block boundary one pixel at a time; from there whole blocks go four
    // pixels at a time, from the reduced pixels around them.
    std::int64_t x = d.x;
    for (; x < d.maxX() && (x - gx0) % f != 0; ++x) single(x);
    const std::int64_t firstBlock = (x - gx0) / f;
    if (f == 4) {
        const Levels16 w = {weight[0], weight[0], weight[0], weight[0], weight[1], weight[1], weight[1], weight[1],
                            weight[2], weight[2], weight[2], weight[2], weight[3], weight[3], weight[3], weight[3]};
        for (std::int64_t i = firstBlock; x + 4 <= d.maxX() && i + 2 < lw; ++i, x += 4) {
            Levels16 v;
            std::memcpy(&v, line + (i - 1) * 4, sizeof v);
            storeFour(out + (x - d.x) * 4, __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7),
                      __builtin_shufflevector(v, v, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11, 8, 9, 10, 11), w);
        }
    } else if (f == 2) {
        const Levels16 w = {weight[0], weight[0], weight[0], weight[0], weight[1], weight[1], weight[1], weight[1],
                            weight[0], weight[0], weight[0], weight[0], weight[1], weight[1], weight[1], weight[1]};
        for (std::int64_t i = firstBlock; x + 4 <= d.maxX() && i + 3 < lw; i += 2, x += 4) {
            Levels16 v;
            std::memcpy(&v, line + (i - 1) * 4, sizeof v);
            storeFour(out + (x - d.x) * 4, __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11),
                      __builtin_shufflevector(v, v, 4, 5, 6, 7, 8, 9, 10, 11, 8, 9, 10, 11, 12, 13, 14, 15), w);
        }
    }
    for (; x < d.maxX(); ++x) single(x);
}

bool blurPlane(const PixelPlane& source, const PixelPlane& destination, const BlurPlan& plan, BlurEdges edges);

bool reducedBlur(const PixelPlane& source, const PixelPlane& destination, const BlurPlan& plan, BlurEdges edges) {
    const PixelRect& d = destination.rect;
    const int f = plan.reduction;
    // The reduced grid starts at least `reach` before the destination, so the blur and the
    // interpolation find everything they read inside it, and on a multiple of the reduction
    // in filter space: a part of a larger image is reduced on the grid the whole would be,
    // and so blurred alike wherever it holds the reach.
    auto gridStart = [&](std::int64_t v) {
        const std::int64_t a = v - plan.reach;
        return (a >= 0 ? a / f : -((-a + f - 1) / f)) * f;
    };
    const std::int64_t gx0 = gridStart(d.x), gy0 = gridStart(d.y);
    const std::int64_t lw = (d.maxX() + plan.reach - gx0 + f - 1) / f, lh = (d.maxY() + plan.reach - gy0 + f - 1) / f;
    const std::ptrdiff_t stride = std::ptrdiff_t(lw) * 4;
    auto lease = PixelStore::shared().lease(std::size_t(stride) * std::size_t(lh));
    if (!lease) return false;
    const PixelPlane low{(*lease)->data, stride, {0, 0, lw, lh}};
    auto& pool = RenderPool::shared();
    pool.parallelFor(int(lh), 4, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) reduceRow(source, low, j, gx0, gy0, f, edges);
    });
    BlurPlan inner = plan;
    inner.reduction = 1;
    inner.reach = plan.taps.empty() ? plan.boxRadii[0] + plan.boxRadii[1] + plan.boxRadii[2]
                                    : int(plan.taps.size() / 2);
    blurPlane(low, low, inner, BlurEdges::transparent);
    pool.parallelFor(int(d.height), 8, [&](int begin, int end) {
        thread_local std::vector<std::uint16_t> line;
        line.resize(std::size_t(lw) * 4);
        for (int i = begin; i < end; ++i) enlargeRow(low, destination, d.y + i, gx0, gy0, f, line.data());
#ifdef __SSE2__
        _mm_sfence();  // streamed stores are visible before the job counts as done
#endif
    });
    return true;
}

}  // namespace

std::optional<int> gaussianBlurReach(double sigma) {
    if (!(sigma > 0)) return 0;
    const auto plan = planFor(sigma);
    if (!plan) return std::nullopt;
    return plan->reach;
}

bool gaussianBlur(const PixelPlane& source, const PixelPlane& destination, double sigma, BlurEdges edges) {
    const auto plan = planFor(sigma);
    if (!plan) return false;
    return blurPlane(source, destination, *plan, edges);
}

namespace {

bool blurPlane(const PixelPlane& source, const PixelPlane& destination, const BlurPlan& given, BlurEdges edges) {
    const BlurPlan* plan = &given;
    if (destination.rect.isEmpty()) return true;
    const PixelRect& d = destination.rect;
    if (source.rect.isEmpty()) {
        for (std::int64_t y = d.y; y < d.maxY(); ++y) std::memset(destination.rowAt(y), 0, std::size_t(d.width) * 4);
        return true;
    }
    if (plan->reduction > 1) return reducedBlur(source, destination, *plan, edges);
    // Rows the vertical pass reads; beyond the source's rows the edge rule supplies them.
    const std::int64_t rowBegin = std::max(d.y - plan->reach, source.rect.y);
    const std::int64_t rowEnd = std::min(d.maxY() + plan->reach, source.rect.maxY());
    if (rowEnd <= rowBegin && edges == BlurEdges::transparent) {
        for (std::int64_t y = d.y; y < d.maxY(); ++y) std::memset(destination.rowAt(y), 0, std::size_t(d.width) * 4);
        return true;
    }
    const std::int64_t firstRow = rowEnd > rowBegin ? rowBegin : std::clamp(d.y, source.rect.y, source.rect.maxY() - 1);
    const std::int64_t lastRow = rowEnd > rowBegin ? rowEnd : firstRow + 1;
    // The horizontal pass writes in place when its rows are exactly the destination's.
    PixelPlane middle = destination;
    std::optional<PixelStore::Lease> lease;
    if (firstRow != d.y || lastRow != d.maxY()) {
        const std::ptrdiff_t stride = std::ptrdiff_t(d.width) * 4;
        lease = PixelStore::shared().lease(std::size_t(stride) * std::size_t(lastRow - firstRow));
        if (!lease) return false;
        middle = {(*lease)->data, stride, {d.x, firstRow, d.width, lastRow - firstRow}};
    }
    auto& pool = RenderPool::shared();
    const int rows = int(lastRow - firstRow);
    pool.parallelFor((rows + kRowsTogether - 1) / kRowsTogether, 4, [&](int begin, int end) {
        blurRows(source, middle, firstRow + std::int64_t(begin) * kRowsTogether,
                 std::min<std::int64_t>(lastRow, firstRow + std::int64_t(end) * kRowsTogether), *plan, edges);
    });
    const int strips = int((d.width + kColumnsTogether - 1) / kColumnsTogether);
    pool.parallelFor(strips, 2, [&](int begin, int end) {
        blurColumns(middle, destination, begin * kColumnsTogether,
                    int(std::min<std::int64_t>(d.width, std::int64_t(end) * kColumnsTogether)), *plan, edges);
    });
    return true;
}

}  // namespace

void gaussianBlur(ImageBuffer& buffer, double sigma, BlurEdges edges) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return;
    // Only 8-bit pixels are understood here; a deeper buffer is left alone, never misread.
    if (buffer.qImage().format() != QImage::Format_RGBA8888_Premultiplied) return;
    const PixelPlane plane{buffer.row(0), std::ptrdiff_t(buffer.bytesPerLine()),
                           {0, 0, buffer.width(), buffer.height()}};
    gaussianBlur(plane, plane, sigma, edges);
}

}  // namespace pelmora::platform
