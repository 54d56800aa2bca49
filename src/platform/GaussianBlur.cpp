#include "platform/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/PixelStore.h"
#include "platform/RenderPool.h"

namespace pelmora::platform {

namespace {

// Below this sigma three boxes are too coarse a stand-in, so the true kernel is used.
constexpr double kBoxSigma = 5.0;
// Beyond this the blur would reach further than any bitmap is wide.
constexpr double kLargestSigma = 100000.0;

// How one line is filtered: taps of a truncated Gaussian, or three box passes whose
// variances add up to sigma squared (their cascade is close to a Gaussian).
struct BlurPlan {
    std::vector<float> taps;  // empty when boxes are used
    std::array<int, 3> boxRadii{};
    int reach = 0;
};

std::optional<BlurPlan> planFor(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma) || sigma > kLargestSigma) return std::nullopt;
    BlurPlan plan;
    if (sigma < kBoxSigma) {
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
// independent lines side by side), so each step is plain vector arithmetic.
template <int E>
void boxPass(const float* in, float* out, int count, int radius) {
    alignas(64) float acc[E];
    for (int k = 0; k < E; ++k) acc[k] = 0;
    for (int j = 0; j <= 2 * radius; ++j)
        for (int k = 0; k < E; ++k) acc[k] += in[j * E + k];
    const float scale = 1.0f / float(2 * radius + 1);
    for (int i = 0; i < count; ++i) {
        const float* leaving = in + std::ptrdiff_t(i) * E;
        const float* entering = in + std::ptrdiff_t(i + 2 * radius + 1) * E;
        float* o = out + std::ptrdiff_t(i) * E;
        for (int k = 0; k < E; ++k) o[k] = acc[k] * scale;
        if (i + 1 < count)
            for (int k = 0; k < E; ++k) acc[k] += entering[k] - leaving[k];
    }
}

template <int E>
void tapPass(const float* in, float* out, int count, const std::vector<float>& taps) {
    const int n = int(taps.size());
    for (int i = 0; i < count; ++i) {
        alignas(64) float acc[E];
        for (int k = 0; k < E; ++k) acc[k] = 0;
        for (int t = 0; t < n; ++t) {
            const float w = taps[std::size_t(t)];
            const float* p = in + std::ptrdiff_t(i + t) * E;
            for (int k = 0; k < E; ++k) acc[k] += w * p[k];
        }
        float* o = out + std::ptrdiff_t(i) * E;
        for (int k = 0; k < E; ++k) o[k] = acc[k];
    }
}

// Filters `count` elements from `line`, which holds count + 2 reach of them; the result
// lands in `line` from its start. `spare` is as long as `line`.
template <int E>
void filterLine(float* line, float* spare, int count, const BlurPlan& plan) {
    if (!plan.taps.empty()) {
        tapPass<E>(line, spare, count, plan.taps);
        std::memcpy(line, spare, sizeof(float) * std::size_t(count) * E);
        return;
    }
    const auto& r = plan.boxRadii;
    boxPass<E>(line, spare, count + 2 * (r[1] + r[2]), r[0]);
    boxPass<E>(spare, line, count + 2 * r[2], r[1]);
    boxPass<E>(line, spare, count, r[2]);
    std::memcpy(line, spare, sizeof(float) * std::size_t(count) * E);
}

inline std::uint8_t toByte(float v) {
    v = std::min(std::max(v + 0.5f, 0.0f), 255.0f);
    return std::uint8_t(int(v));
}

std::vector<float>& scratchA() {
    thread_local std::vector<float> buffer;
    return buffer;
}
std::vector<float>& scratchB() {
    thread_local std::vector<float> buffer;
    return buffer;
}

// Index of the source position i (0 ..< size) to read for position p, or -1 for nothing.
inline std::int64_t sourceIndex(std::int64_t p, std::int64_t size, BlurEdges edges) {
    if (p >= 0 && p < size) return p;
    if (edges == BlurEdges::transparent || size <= 0) return -1;
    return p < 0 ? 0 : size - 1;
}

constexpr int kRowsTogether = 4;    // lines filtered side by side in the horizontal pass
constexpr int kColumnsTogether = 16;  // columns of one vertical strip: one cache line

// Horizontal pass: rows [rowBegin, rowEnd) of `rows` (filter y) of `source` into the same
// rows of `target`, over target's columns.
void blurRows(const PixelPlane& source, const PixelPlane& target, std::int64_t rowBegin, std::int64_t rowEnd,
              const BlurPlan& plan, BlurEdges edges) {
    constexpr int E = 4 * kRowsTogether;
    const int count = int(target.rect.width);
    const int length = count + 2 * plan.reach;
    auto& line = scratchA();
    auto& spare = scratchB();
    line.resize(std::size_t(length) * E);
    spare.resize(std::size_t(length) * E);
    const std::int64_t firstColumn = target.rect.x - plan.reach - source.rect.x;
    for (std::int64_t y0 = rowBegin; y0 < rowEnd; y0 += kRowsTogether) {
        const int lines = int(std::min<std::int64_t>(kRowsTogether, rowEnd - y0));
        for (int l = 0; l < kRowsTogether; ++l) {
            const std::int64_t sy = sourceIndex(y0 + l - source.rect.y, source.rect.height, edges);
            if (l >= lines || sy < 0) {
                for (int i = 0; i < length; ++i)
                    for (int c = 0; c < 4; ++c) line[std::size_t(i) * E + std::size_t(l) * 4 + c] = 0;
                continue;
            }
            const std::uint8_t* row = source.rowAt(source.rect.y + sy);
            float* out = line.data() + l * 4;
            // The stretch inside the source row is read directly; only the ends need the edge rule.
            const std::int64_t inBegin = std::clamp<std::int64_t>(-firstColumn, 0, length);
            const std::int64_t inEnd = std::clamp<std::int64_t>(source.rect.width - firstColumn, inBegin, length);
            auto readEdge = [&](std::int64_t i) {
                const std::int64_t sx = sourceIndex(firstColumn + i, source.rect.width, edges);
                for (int c = 0; c < 4; ++c) out[i * E + c] = sx < 0 ? 0.0f : float(row[sx * 4 + c]);
            };
            for (std::int64_t i = 0; i < inBegin; ++i) readEdge(i);
            for (std::int64_t i = inBegin; i < inEnd; ++i) {
                const std::uint8_t* p = row + (firstColumn + i) * 4;
                for (int c = 0; c < 4; ++c) out[i * E + c] = float(p[c]);
            }
            for (std::int64_t i = inEnd; i < length; ++i) readEdge(i);
        }
        filterLine<E>(line.data(), spare.data(), count, plan);
        for (int l = 0; l < lines; ++l) {
            std::uint8_t* row = target.rowAt(y0 + l);
            const float* in = line.data() + l * 4;
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c) row[i * 4 + c] = toByte(in[std::size_t(i) * E + c]);
        }
    }
}

// Vertical pass: columns [columnBegin, columnEnd) (offsets into destination's columns)
// from `source` (same columns, its own rows) into destination.
void blurColumns(const PixelPlane& source, const PixelPlane& destination, int columnBegin, int columnEnd,
                 const BlurPlan& plan, BlurEdges edges) {
    constexpr int E = 4 * kColumnsTogether;
    const int count = int(destination.rect.height);
    const int length = count + 2 * plan.reach;
    auto& line = scratchA();
    auto& spare = scratchB();
    line.resize(std::size_t(length) * E);
    spare.resize(std::size_t(length) * E);
    const std::int64_t firstRow = destination.rect.y - plan.reach - source.rect.y;
    for (int x0 = columnBegin; x0 < columnEnd; x0 += kColumnsTogether) {
        const int columns = std::min(kColumnsTogether, columnEnd - x0);
        const std::size_t bytes = std::size_t(columns) * 4;
        for (int i = 0; i < length; ++i) {
            float* out = line.data() + std::size_t(i) * E;
            const std::int64_t sy = sourceIndex(firstRow + i, source.rect.height, edges);
            if (sy < 0) {
                for (int k = 0; k < E; ++k) out[k] = 0;
                continue;
            }
            const std::uint8_t* p = source.rowAt(source.rect.y + sy) + std::size_t(x0) * 4;
            if (columns == kColumnsTogether) {
                for (int k = 0; k < E; ++k) out[k] = float(p[k]);
            } else {
                for (std::size_t k = 0; k < std::size_t(E); ++k) out[k] = k < bytes ? float(p[k]) : 0.0f;
            }
        }
        filterLine<E>(line.data(), spare.data(), count, plan);
        for (int i = 0; i < count; ++i) {
            std::uint8_t* p = destination.rowAt(destination.rect.y + i) + std::size_t(x0) * 4;
            const float* in = line.data() + std::size_t(i) * E;
            if (columns == kColumnsTogether) {
                for (int k = 0; k < E; ++k) p[k] = toByte(in[k]);
            } else {
                for (std::size_t k = 0; k < bytes; ++k) p[k] = toByte(in[k]);
            }
        }
    }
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
    if (destination.rect.isEmpty()) return true;
    const PixelRect& d = destination.rect;
    if (source.rect.isEmpty()) {
        for (std::int64_t y = d.y; y < d.maxY(); ++y) std::memset(destination.rowAt(y), 0, std::size_t(d.width) * 4);
        return true;
    }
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

void gaussianBlur(ImageBuffer& buffer, double sigma, BlurEdges edges) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return;
    const PixelPlane plane{buffer.row(0), std::ptrdiff_t(buffer.bytesPerLine()),
                           {0, 0, buffer.width(), buffer.height()}};
    gaussianBlur(plane, plane, sigma, edges);
}

}  // namespace pelmora::platform
