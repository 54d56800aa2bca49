#include "platform/filters/FilterKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/tasks/RenderPool.h"
#include "platform/filters/WarpRow.h"
#include "platform/filters/WideVectors.h"

namespace pelmora::platform {

namespace {

using namespace vectors;

inline std::uint8_t toByte(float v) {
    v = std::min(std::max(v + 0.5f, 0.0f), 255.0f);
    return std::uint8_t(int(v));
}

// Clamps a double coordinate into a range where integer conversion is defined.
inline std::int64_t floorToPixel(double v) {
    const double limit = double(kPixelLimit);
    if (!(v > -limit)) return -kPixelLimit;
    if (!(v < limit)) return kPixelLimit;
    return std::int64_t(std::floor(v));
}

// Adds w times the source pixel (x, y) to acc when it lies inside the source.
inline void addPixel(const PixelPlane& source, std::int64_t x, std::int64_t y, float w, float* acc) {
    const PixelRect& r = source.rect;
    if (x < r.x || x >= r.maxX() || y < r.y || y >= r.maxY()) return;
    const std::uint8_t* p = source.pixelAt(x, y);
    for (int c = 0; c < 4; ++c) acc[c] += w * float(p[c]);
}

// The bilinear sample whose lower-left neighbour is (ix, iy), at a source plane's border:
// neighbours outside it count as transparent.
inline void sampleBilinearAtBorder(const PixelPlane& source, std::int64_t ix, std::int64_t iy, float tx, float ty,
                                   std::uint8_t* out) {
    float acc[4] = {0, 0, 0, 0};
    addPixel(source, ix, iy, (1 - tx) * (1 - ty), acc);
    addPixel(source, ix + 1, iy, tx * (1 - ty), acc);
    addPixel(source, ix, iy + 1, (1 - tx) * ty, acc);
    addPixel(source, ix + 1, iy + 1, tx * ty, acc);
    for (int c = 0; c < 4; ++c) out[c] = toByte(acc[c]);
}

// Where a destination column or row samples along one axis: the lower neighbour and the
// weight of the upper one.
struct Tap {
    std::int64_t index = 0;
    float weight = 0;
};

Tap tapAt(double sample) {
    const double f = sample - 0.5;
    const std::int64_t i = floorToPixel(f);
    return {i, float(f - double(i))};
}

// One row of the bilinear resampling; the columns' taps are shared by every row.
PELMORA_WIDE_VECTORS void bilinearRow(const PixelPlane& source, const Tap* columns, Tap row, std::uint8_t* out,
                                      std::int64_t count) {
    const PixelRect& r = source.rect;
    const bool rowsInside = row.index >= r.y && row.index + 1 < r.maxY();
    const float ty = row.weight;
    for (std::int64_t i = 0; i < count; ++i) {
        const Tap column = columns[i];
        if (rowsInside && column.index >= r.x && column.index + 1 < r.maxX()) {
            const std::uint8_t* lower = source.pixelAt(column.index, row.index);
            const std::uint8_t* upper = source.pixelAt(column.index, row.index + 1);
            const float tx = column.weight;
            const Floats4 l0 = pixelFloats(lower), l1 = pixelFloats(lower + 4);
            const Floats4 u0 = pixelFloats(upper), u1 = pixelFloats(upper + 4);
            const Floats4 bottom = l0 + tx * (l1 - l0);
            const Floats4 top = u0 + tx * (u1 - u0);
            storePixel(out + i * 4, bottom + ty * (top - bottom));
        } else {
            sampleBilinearAtBorder(source, column.index, row.index, column.weight, ty, out + i * 4);
        }
    }
}

// A source row mixed along x at every column's taps, for the columns whose two taps lie
// inside the source: the first half of bilinearRow's arithmetic, for rows that share it.
PELMORA_WIDE_VECTORS void mixAlongRow(const PixelPlane& source, const Tap* columns, std::int64_t rowIndex,
                                      Floats4* out, std::int64_t count) {
    const PixelRect& r = source.rect;
    for (std::int64_t i = 0; i < count; ++i) {
        const Tap column = columns[i];
        if (column.index >= r.x && column.index + 1 < r.maxX()) {
            const std::uint8_t* p = source.pixelAt(column.index, rowIndex);
            const Floats4 p0 = pixelFloats(p), p1 = pixelFloats(p + 4);
            out[i] = p0 + column.weight * (p1 - p0);
        }
    }
}

// bilinearRow from the rows below and above mixed along x beforehand.
PELMORA_WIDE_VECTORS void mixBetweenRows(const PixelPlane& source, const Tap* columns, Tap row, const Floats4* lower,
                                         const Floats4* upper, std::uint8_t* out, std::int64_t count) {
    const PixelRect& r = source.rect;
    const float ty = row.weight;
    for (std::int64_t i = 0; i < count; ++i) {
        const Tap column = columns[i];
        if (column.index >= r.x && column.index + 1 < r.maxX()) {
            storePixel(out + i * 4, lower[i] + ty * (upper[i] - lower[i]));
        } else {
            sampleBilinearAtBorder(source, column.index, row.index, column.weight, ty, out + i * 4);
        }
    }
}

// Splits the destination's rows over the pool.
template <typename Body>
void forEachRow(const PixelPlane& destination, int grain, Body body) {
    const PixelRect& d = destination.rect;
    RenderPool::shared().parallelFor(int(d.height), grain, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) body(d.y + i);
    });
}

// Columns of the row at height yc (a pixel centre) that lie inside the quadrilateral,
// widened by a pixel on each side; empty when the row misses it.
std::pair<double, double> quadSpan(const std::array<Point, 4>& corners, double yc) {
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        const Point a = corners[std::size_t(i)], b = corners[std::size_t((i + 1) % 4)];
        if ((yc < std::min(a.y, b.y)) || (yc > std::max(a.y, b.y))) continue;
        if (a.y == b.y) {
            lo = std::min({lo, a.x, b.x});
            hi = std::max({hi, a.x, b.x});
            continue;
        }
        const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo - 1, hi + 1};
}

}  // namespace

void resampleAffine(const PixelPlane& source, double scaleX, double scaleY, double dx, double dy,
                    const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    // Every row samples the same columns, so their positions are worked out once.
    std::vector<Tap> columns(std::size_t(std::max<std::int64_t>(d.width, 0)));
    for (std::int64_t x = d.x; x < d.maxX(); ++x)
        columns[std::size_t(x - d.x)] = tapAt((double(x) + 0.5 - dx) / scaleX);
    if (!(scaleY > 1)) {
        forEachRow(destination, 8, [&](std::int64_t y) {
            bilinearRow(source, columns.data(), tapAt((double(y) + 0.5 - dy) / scaleY), destination.rowAt(y), d.width);
        });
        return;
    }
    // Enlarged, neighbouring rows read the same two source rows: each is mixed along x once
    // and kept while the rows that follow read it.
    const PixelRect& r = source.rect;
    RenderPool::shared().parallelFor(int(d.height), 8, [&](int begin, int end) {
        thread_local std::vector<Floats4> lower, upper;
        lower.resize(std::size_t(d.width));
        upper.resize(std::size_t(d.width));
        std::int64_t lowerIndex = INT64_MIN, upperIndex = INT64_MIN;
        for (int i = begin; i < end; ++i) {
            const std::int64_t y = d.y + i;
            const Tap row = tapAt((double(y) + 0.5 - dy) / scaleY);
            if (!(row.index >= r.y && row.index + 1 < r.maxY())) {
                bilinearRow(source, columns.data(), row, destination.rowAt(y), d.width);
                continue;
            }
            if (lowerIndex != row.index && upperIndex == row.index) {
                std::swap(lower, upper);
                std::swap(lowerIndex, upperIndex);
            }
            if (lowerIndex != row.index) {
                mixAlongRow(source, columns.data(), row.index, lower.data(), d.width);
                lowerIndex = row.index;
            }
            if (upperIndex != row.index + 1) {
                mixAlongRow(source, columns.data(), row.index + 1, upper.data(), d.width);
                upperIndex = row.index + 1;
            }
            mixBetweenRows(source, columns.data(), row, lower.data(), upper.data(), destination.rowAt(y), d.width);
        }
    });
}

void warpPerspective(const PixelPlane& source, const Rect& e, const std::array<double, 9>& m,
                     const std::array<Point, 4>& corners, const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    // Rows of the mapping taking an output point straight to source pixel-centre units:
    // x = minX + u width - 0.5 and y = minY + v height - 0.5, with u and v the unit-square
    // coordinates that the inverse homography gives.
    const double ox = e.minX() - 0.5, oy = e.minY() - 0.5;
    const std::array<double, 3> rowX{m[0] * e.width() + ox * m[6], m[1] * e.width() + ox * m[7],
                                     m[2] * e.width() + ox * m[8]};
    const std::array<double, 3> rowY{m[3] * e.height() + oy * m[6], m[4] * e.height() + oy * m[7],
                                     m[5] * e.height() + oy * m[8]};
    const double lowX = ox, highX = ox + e.width(), lowY = oy, highY = oy + e.height();
    forEachRow(destination, 8, [&](std::int64_t y) {
        std::uint8_t* row = destination.rowAt(y);
        const double yc = double(y) + 0.5;
        const auto [lo, hi] = quadSpan(corners, yc);
        std::int64_t begin = d.x, end = d.x;
        if (hi >= lo) {
            begin = std::clamp(floorToPixel(lo), d.x, d.maxX());
            end = std::clamp(floorToPixel(hi) + 1, begin, d.maxX());
        }
        std::memset(row, 0, std::size_t(begin - d.x) * 4);
        std::memset(row + (end - d.x) * 4, 0, std::size_t(d.maxX() - end) * 4);
        if (end <= begin) return;
        const double xc = double(begin) + 0.5;
        warpRow(source, rowX[0] * xc + rowX[1] * yc + rowX[2], rowY[0] * xc + rowY[1] * yc + rowY[2],
                m[6] * xc + m[7] * yc + m[8], rowX[0], rowY[0], m[6], lowX, highX, lowY, highY,
                row + (begin - d.x) * 4, end - begin);
    });
}

namespace {

double lanczos3(double t) {
    t = std::abs(t);
    if (t < 1e-9) return 1;
    if (t >= 3) return 0;
    const double pt = std::numbers::pi * t;
    return 3 * std::sin(pt) * std::sin(pt / 3) / (pt * pt);
}

// For each output index along one axis: the first source index read, how many, and where
// their weights start in `weights`. Taps outside the source are dropped after normalising,
// since the image is transparent there.
struct Taps {
    std::vector<std::int64_t> first;
    std::vector<int> count;
    std::vector<std::size_t> offset;
    std::vector<float> weights;
};

Taps lanczosTaps(std::int64_t outBegin, std::int64_t outEnd, double scale, std::int64_t srcBegin,
                 std::int64_t srcEnd) {
    Taps taps;
    const double filterScale = std::min(scale, 1.0);
    const double radius = 3 / filterScale;
    std::vector<double> w;
    for (std::int64_t o = outBegin; o < outEnd; ++o) {
        const double centre = (double(o) + 0.5) / scale;
        const std::int64_t i0 = floorToPixel(centre - radius - 0.5) + 1;
        const std::int64_t i1 = floorToPixel(centre + radius - 0.5);
        w.clear();
        double sum = 0;
        for (std::int64_t i = i0; i <= i1; ++i) {
            w.push_back(lanczos3((double(i) + 0.5 - centre) * filterScale));
            sum += w.back();
        }
        const std::int64_t a = std::max(i0, srcBegin), b = std::min(i1 + 1, srcEnd);
        taps.first.push_back(a);
        taps.count.push_back(int(std::max<std::int64_t>(0, b - a)));
        taps.offset.push_back(taps.weights.size());
        for (std::int64_t i = a; i < b; ++i)
            taps.weights.push_back(float(sum != 0 ? w[std::size_t(i - i0)] / sum : 0));
    }
    return taps;
}

}  // namespace

namespace {

// Output columns [oBegin, oEnd) of one output row: the vertical taps over the source
// columns they need into `line`, then the horizontal taps from that line.
PELMORA_WIDE_VECTORS void lanczosRow(const PixelPlane& source, const Taps& rows, std::size_t i, const Taps& columns,
                                     std::size_t oBegin, std::size_t oEnd, float* line, std::uint8_t* out) {
    std::int64_t c0 = source.rect.maxX(), c1 = source.rect.x;
    for (std::size_t o = oBegin; o < oEnd; ++o) {
        if (columns.count[o] == 0) continue;
        c0 = std::min(c0, columns.first[o]);
        c1 = std::max(c1, columns.first[o] + columns.count[o]);
    }
    const int n = int(std::max<std::int64_t>(0, c1 - c0)) * 4;
    const float* rw = rows.weights.data() + rows.offset[i];
    const int taps = rows.count[i];
    const std::uint8_t* first = taps > 0 && n > 0 ? source.pixelAt(c0, rows.first[i]) : nullptr;
    // Each block of the line gathers all its taps in registers and is stored once.
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        Floats16 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        const std::uint8_t* p = first + k;
        for (int t = 0; t < taps; ++t, p -= source.stride) {
            const float w = rw[t];
            Floats16 v[4];
            bytes64ToFloats(p, v);
            a0 += v[0] * w;
            a1 += v[1] * w;
            a2 += v[2] * w;
            a3 += v[3] * w;
        }
        storeFloats(line + k, a0);
        storeFloats(line + k + 16, a1);
        storeFloats(line + k + 32, a2);
        storeFloats(line + k + 48, a3);
    }
    for (; k < n; ++k) {
        float a = 0;
        const std::uint8_t* p = first + k;
        for (int t = 0; t < taps; ++t, p -= source.stride) a += rw[t] * float(*p);
        line[k] = a;
    }
    const Floats4 zero = {};
    for (std::size_t o = oBegin; o < oEnd; ++o) {
        Floats4 acc = zero;
        const float* cw = columns.weights.data() + columns.offset[o];
        const float* l = line + (columns.first[o] - c0) * 4;
        for (int t = 0; t < columns.count[o]; ++t) {
            Floats4 v;
            std::memcpy(&v, l + t * 4, sizeof v);
            acc += v * cw[t];
        }
        // Lanczos lobes overshoot; premultiplied colour must stay within its alpha.
        const float alpha = std::min(std::max(acc[3], 0.0f), 255.0f);
        Floats4 limit = zero + alpha;
        acc = acc < zero ? zero : acc;
        acc = acc > limit ? limit : acc;
        storePixel(out + o * 4, acc);
    }
}

}  // namespace

bool lanczosScale(const PixelPlane& source, double scaleX, double scaleY, const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    const PixelRect& s = source.rect;
    Taps columns, rows;
    try {
        columns = lanczosTaps(d.x, d.maxX(), scaleX, s.x, s.maxX());
        rows = lanczosTaps(d.y, d.maxY(), scaleY, s.y, s.maxY());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Output columns go in tiles, so the source rows a tile reads stay in the cache for
    // the next output row, which reads most of them again.
    constexpr std::size_t kTile = 256;
    const std::size_t outputs = columns.first.size();
    // The widest stretch of source columns one tile reads.
    std::int64_t widest = 0;
    for (std::size_t o0 = 0; o0 < outputs; o0 += kTile) {
        std::int64_t c0 = s.maxX(), c1 = s.x;
        for (std::size_t o = o0; o < std::min(outputs, o0 + kTile); ++o) {
            if (columns.count[o] == 0) continue;
            c0 = std::min(c0, columns.first[o]);
            c1 = std::max(c1, columns.first[o] + columns.count[o]);
        }
        widest = std::max(widest, c1 - c0);
    }
    const std::size_t lineFloats = std::size_t(widest) * 4;
    std::atomic<bool> ok = true;
    RenderPool::shared().parallelFor(int(d.height), 4, [&](int begin, int end) {
        thread_local std::vector<float> line;
        try {
            line.resize(lineFloats);
        } catch (const std::bad_alloc&) {
            ok = false;
            return;
        }
        for (std::size_t o0 = 0; o0 < outputs; o0 += kTile) {
            const std::size_t o1 = std::min(outputs, o0 + kTile);
            for (int i = begin; i < end; ++i)
                lanczosRow(source, rows, std::size_t(i), columns, o0, o1, line.data(), destination.rowAt(d.y + i));
        }
    });
    return ok.load();
}

}  // namespace pelmora::platform
