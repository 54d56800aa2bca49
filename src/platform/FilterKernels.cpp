/*
 * Resampling kernels over four-byte pixels: a bilinear affine resample, a perspective warp of a
 * source rectangle into a quadrilateral, and a Lanczos-3 scale. Each splits the destination's rows
 * into chunks that the shared render pool runs in parallel, and each row is written by exactly one
 * chunk. All mapping is inverse: a destination pixel centre is mapped back into source filter
 * space and sampled there. Source pixels outside the source rect count as transparent zeros, so
 * edges fade rather than smear.
 */
#include "platform/FilterKernels.h"

#include <algorithm>
#include <atomic>
#include <numbers>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/RenderPool.h"

namespace pelmora::platform {

namespace {

inline std::uint8_t toByte(float v) {
    // Adding 0.5 then truncating rounds to nearest, and the clamp keeps the int conversion
    // defined. For example, 254.6 becomes 255 and -3 becomes 0.
    v = std::min(std::max(v + 0.5f, 0.0f), 255.0f);
    return std::uint8_t(int(v));
}

// Clamps a double coordinate into a range where integer conversion is defined.
inline std::int64_t floorToPixel(double v) {
    const double limit = double(kPixelLimit);
    // Written as negated comparisons so NaN fails both tests and returns -kPixelLimit rather than
    // converting an undefined value.
    if (!(v > -limit)) return -kPixelLimit;
    if (!(v < limit)) return kPixelLimit;
    return std::int64_t(std::floor(v));
}

// Adds w times the source pixel (x, y) to acc when it lies inside the source.
inline void addPixel(const PixelPlane& source, std::int64_t x, std::int64_t y, float w, float* acc) {
    const PixelRect& r = source.rect;
    // A neighbour outside the rect adds nothing, which treats it as a transparent pixel.
    if (x < r.x || x >= r.maxX() || y < r.y || y >= r.maxY()) return;
    const std::uint8_t* p = source.pixelAt(x, y);
    for (int c = 0; c < 4; ++c) acc[c] += w * float(p[c]);
}

// The bilinear sample at (sx, sy) of filter space: the four pixel centres around it.
inline void sampleBilinear(const PixelPlane& source, double sx, double sy, std::uint8_t* out) {
    // Pixel centres sit at +0.5. For example, sx 3.75 gives fx 3.25, ix 3 and tx 0.25, which
    // blends 75% of column 3 with 25% of column 4.
    const double fx = sx - 0.5, fy = sy - 0.5;
    const std::int64_t ix = floorToPixel(fx), iy = floorToPixel(fy);
    const float tx = float(fx - double(ix)), ty = float(fy - double(iy));
    const PixelRect& r = source.rect;
    float acc[4] = {0, 0, 0, 0};
    // Fast path when all four neighbours are inside. lower[c + 4] is pixel ix + 1 in the same row,
    // so no per-pixel bounds checks are needed.
    if (ix >= r.x && ix + 1 < r.maxX() && iy >= r.y && iy + 1 < r.maxY()) {
        const std::uint8_t* lower = source.pixelAt(ix, iy);
        const std::uint8_t* upper = source.pixelAt(ix, iy + 1);
        for (int c = 0; c < 4; ++c) {
            const float bottom = float(lower[c]) + tx * (float(lower[c + 4]) - float(lower[c]));
            const float top = float(upper[c]) + tx * (float(upper[c + 4]) - float(upper[c]));
            acc[c] = bottom + ty * (top - bottom);
        }
    } else {
        // Near the border each neighbour is added separately, and a missing one contributes zero
        // weight.
        addPixel(source, ix, iy, (1 - tx) * (1 - ty), acc);
        addPixel(source, ix + 1, iy, tx * (1 - ty), acc);
        addPixel(source, ix, iy + 1, (1 - tx) * ty, acc);
        addPixel(source, ix + 1, iy + 1, tx * ty, acc);
    }
    for (int c = 0; c < 4; ++c) out[c] = toByte(acc[c]);
}

// Splits the destination's rows over the pool.
template <typename Body>
void forEachRow(const PixelPlane& destination, int grain, Body body) {
    const PixelRect& d = destination.rect;
    // Each chunk covers rows [begin, end) relative to the destination's top, and the body receives
    // the absolute row y.
    RenderPool::shared().parallelFor(int(d.height), grain, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) body(d.y + i);
    });
}

// Columns of the row at height yc (a pixel centre) that lie inside the quadrilateral,
// widened by a pixel on each side; empty when the row misses it.
std::pair<double, double> quadSpan(const std::array<Point, 4>& corners, double yc) {
    // The bounds start inverted, so a row that meets no edge returns lo - 1 above hi + 1, an empty
    // span.
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        const Point a = corners[std::size_t(i)], b = corners[std::size_t((i + 1) % 4)];
        // Skips edges whose y range does not contain the row centre.
        if ((yc < std::min(a.y, b.y)) || (yc > std::max(a.y, b.y))) continue;
        double x;
        // A horizontal edge lying on the row contributes both ends and avoids dividing by a zero
        // height.
        if (a.y == b.y) {
            lo = std::min({lo, a.x, b.x});
            hi = std::max({hi, a.x, b.x});
            continue;
        }
        // The x where the edge crosses the row, by linear interpolation along it.
        x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // Widened so pixels only partly inside the quadrilateral are still visited; the u, v test in
    // warpPerspective decides each one.
    return {lo - 1, hi + 1};
}

}  // namespace

void resampleAffine(const PixelPlane& source, double scaleX, double scaleY, double dx, double dy,
                    const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    forEachRow(destination, 8, [&](std::int64_t y) {
        std::uint8_t* row = destination.rowAt(y);
        // The inverse of x' = x * scale + d. For example, with scaleY 2 and dy 0, row 3 has centre
        // 3.5 and reads source y 1.75.
        const double sy = (double(y) + 0.5 - dy) / scaleY;
        for (std::int64_t x = d.x; x < d.maxX(); ++x) {
            const double sx = (double(x) + 0.5 - dx) / scaleX;
            sampleBilinear(source, sx, sy, row + (x - d.x) * 4);
        }
    });
}

void warpPerspective(const PixelPlane& source, const Rect& sourceExtent, const std::array<double, 9>& m,
                     const std::array<Point, 4>& corners, const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    forEachRow(destination, 8, [&](std::int64_t y) {
        std::uint8_t* row = destination.rowAt(y);
        // The whole row is cleared first, so pixels outside the quadrilateral or rejected below
        // stay transparent.
        std::memset(row, 0, std::size_t(d.width) * 4);
        const double yc = double(y) + 0.5;
        const auto [lo, hi] = quadSpan(corners, yc);
        // Also rejects a NaN span, not only an empty one.
        if (!(hi >= lo)) return;
        const std::int64_t begin = std::max(d.x, floorToPixel(lo));
        const std::int64_t end = std::min(d.maxX(), floorToPixel(hi) + 1);
        // Numerators and denominator are linear along the row, so each pixel adds a step.
        for (std::int64_t x = begin; x < end; ++x) {
            const double xc = double(x) + 0.5;
            // m maps a destination centre projectively to (u, v) in the unit square of the source
            // extent; w is the shared denominator.
            const double w = m[6] * xc + m[7] * yc + m[8];
            // A near-zero denominator maps the pixel to infinity, so the pixel is left cleared.
            if (std::abs(w) <= 1e-12) continue;
            const double u = (m[0] * xc + m[1] * yc + m[2]) / w;
            const double v = (m[3] * xc + m[4] * yc + m[5]) / w;
            // The negated test also drops NaN results; a pixel outside the unit square stays
            // transparent.
            if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) continue;
            sampleBilinear(source, sourceExtent.minX() + u * sourceExtent.width(),
                           sourceExtent.minY() + v * sourceExtent.height(), row + (x - d.x) * 4);
        }
    });
}

namespace {

double lanczos3(double t) {
    t = std::abs(t);
    // The limit at 0 is 1; returning it directly avoids 0 / 0.
    if (t < 1e-9) return 1;
    if (t >= 3) return 0;
    const double pt = std::numbers::pi * t;
    // sinc(t) * sinc(t / 3) with the pi factors written out, which is zero beyond three lobes.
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
    // When downscaling, the kernel is stretched by 1 / scale so it averages every source pixel it
    // covers. For example, scale 0.5 gives filterScale 0.5 and radius 6 source pixels. Upscaling
    // keeps radius 3.
    const double filterScale = std::min(scale, 1.0);
    const double radius = 3 / filterScale;
    std::vector<double> w;
    for (std::int64_t o = outBegin; o < outEnd; ++o) {
        const double centre = (double(o) + 0.5) / scale;
        // The source pixels whose centres lie within radius of the centre. For example, centre 10
        // and radius 3 give i0 7 and i1 12, which are centres 7.5 to 12.5.
        const std::int64_t i0 = floorToPixel(centre - radius - 0.5) + 1;
        const std::int64_t i1 = floorToPixel(centre + radius - 0.5);
        w.clear();
        double sum = 0;
        for (std::int64_t i = i0; i <= i1; ++i) {
            w.push_back(lanczos3((double(i) + 0.5 - centre) * filterScale));
            sum += w.back();
        }
        // Clipped to the source only after the sum is taken, so dropped taps keep their share as
        // transparent instead of brightening the edge.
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

bool lanczosScale(const PixelPlane& source, double scaleX, double scaleY, const PixelPlane& destination) {
    const PixelRect& d = destination.rect;
    const PixelRect& s = source.rect;
    Taps columns, rows;
    try {
        columns = lanczosTaps(d.x, d.maxX(), scaleX, s.x, s.maxX());
        rows = lanczosTaps(d.y, d.maxY(), scaleY, s.y, s.maxY());
    } catch (const std::bad_alloc&) {
        // Returns before any destination pixel is written when the tap tables cannot be allocated.
        return false;
    }
    // The source columns any output column reads.
    std::int64_t c0 = s.maxX(), c1 = s.x;
    for (std::size_t i = 0; i < columns.first.size(); ++i) {
        if (columns.count[i] == 0) continue;
        c0 = std::min(c0, columns.first[i]);
        c1 = std::max(c1, columns.first[i] + columns.count[i]);
    }
    const int span = int(std::max<std::int64_t>(0, c1 - c0));
    std::atomic<bool> ok = true;
    RenderPool::shared().parallelFor(int(d.height), 4, [&](int begin, int end) {
        // Kept per thread so later rows and calls reuse the allocation. A thread that cannot grow
        // it skips its chunk and reports the failure through ok.
        thread_local std::vector<float> line;
        try {
            line.resize(std::size_t(span) * 4);
        } catch (const std::bad_alloc&) {
            ok = false;
            return;
        }
        for (int i = begin; i < end; ++i) {
            std::uint8_t* out = destination.rowAt(d.y + i);
            // Vertical first, over every source column needed, then horizontal from that line.
            std::fill(line.begin(), line.end(), 0.0f);
            const float* rw = rows.weights.data() + rows.offset[std::size_t(i)];
            for (int t = 0; t < rows.count[std::size_t(i)]; ++t) {
                const float w = rw[t];
                // Each tapped source row is read from c0 for span pixels; rows.first and count
                // were clipped to the source, so the row exists.
                const std::uint8_t* p = source.pixelAt(c0, rows.first[std::size_t(i)] + t);
                float* l = line.data();
                for (int k = 0; k < span * 4; ++k) l[k] += w * float(p[k]);
            }
            for (std::size_t o = 0; o < columns.first.size(); ++o) {
                float acc[4] = {0, 0, 0, 0};
                const float* cw = columns.weights.data() + columns.offset[o];
                // Where this output column's first tap lies within the line, which starts at
                // source column c0.
                const float* l = line.data() + (columns.first[o] - c0) * 4;
                for (int t = 0; t < columns.count[o]; ++t)
                    for (int c = 0; c < 4; ++c) acc[c] += cw[t] * l[t * 4 + c];
                // Lanczos lobes overshoot; premultiplied colour must stay within its alpha.
                const float alpha = std::min(std::max(acc[3], 0.0f), 255.0f);
                std::uint8_t* px = out + o * 4;
                // Each colour channel is clamped to [0, alpha] before rounding.
                for (int c = 0; c < 3; ++c) px[c] = toByte(std::min(std::max(acc[c], 0.0f), alpha));
                px[3] = toByte(alpha);
            }
        }
    });
    // False when any chunk failed to allocate its line buffer.
    return ok.load();
}

}  // namespace pelmora::platform
