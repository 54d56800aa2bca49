#include "platform/graphics/GradientShading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/filters/WideVectors.h"
#include "platform/geometry/Rounding.h"

namespace pelmora::platform {

namespace {

constexpr int ditherSide = 8;

// The 8 × 8 Bayer order: each threshold lies as far as it can from those before it, so any
// share of a level turns into an even scatter of pixels a level up.
constexpr std::array<std::array<int, ditherSide>, ditherSide> bayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The thresholds span a little less than a whole level. Neighbouring thresholds of the
// pattern can then differ by at most 0.86, so on a ramp rising less than an eighth of a
// level per pixel no two neighbouring pixels end up more than one level apart; the average
// of an area stays within 0.07 of a level of the exact colour.
constexpr float ditherSpan = 0.875f;

// Added to a level before it is truncated: centred on one half, so whole levels stay
// exactly as they are.
constexpr std::array<std::array<float, ditherSide>, ditherSide> thresholds = [] {
    std::array<std::array<float, ditherSide>, ditherSide> t{};
    constexpr float count = ditherSide * ditherSide;
    for (std::size_t y = 0; y < ditherSide; ++y)
        for (std::size_t x = 0; x < ditherSide; ++x)
            t[y][x] = 0.5f + (float(bayer[y][x]) + 0.5f - count / 2) / count * ditherSpan;
    return t;
}();


// The thresholds in 1/256 of a level, in each 16-bit lane of a packed colour.
constexpr std::array<std::array<std::uint64_t, ditherSide>, ditherSide> packedThresholds = [] {
    std::array<std::array<std::uint64_t, ditherSide>, ditherSide> p{};
    for (std::size_t y = 0; y < ditherSide; ++y)
        for (std::size_t x = 0; x < ditherSide; ++x)
            p[y][x] = std::uint64_t(thresholds[y][x] * 256 + 0.5f) * 0x0001000100010001ull;
    return p;
}();

// A packed colour plus a threshold, truncated to whole levels: the high byte of each lane,
// gathered into four bytes red first. No lane can carry into the next: a level of at most
// 255 plus a threshold below one stays under 256.
std::uint32_t truncatedPixel(std::uint64_t lanes) {
    static_assert(std::endian::native == std::endian::little, "pixels are stored red first in memory");
    lanes = (lanes >> 8) & 0x00ff00ff00ff00ffull;
    lanes = (lanes | (lanes >> 8)) & 0x0000ffff0000ffffull;
    return std::uint32_t(lanes | (lanes >> 16));
}

constexpr int tableSize = 4096;
// Pixels whose locations are worked out at once.
constexpr int runLength = 256;

constexpr double unreached = std::numeric_limits<double>::quiet_NaN();

// The table entry of location t, clamped to 0 to 1 (written out so that it vectorises).
[[gnu::always_inline]] inline std::int32_t entryOf(double t) {
    return std::int32_t(std::min(std::max(t, 0.0), 1.0) * (tableSize - 1) + 0.5);
}

// Locations that move evenly along the row.
PELMORA_WIDE_VECTORS void evenEntries(double first, double step, int count, std::int32_t* entries) {
    for (int i = 0; i < count; ++i) entries[i] = entryOf(first + i * step);
}

// Circles around one centre: the location is how far the circle through a point lies
// beyond the start circle, over how much the radius grows. (ux, uy) is the first pixel's
// position in the gradient's space; it moves by (dx, dy) per pixel.
PELMORA_WIDE_VECTORS void concentricEntries(double ux, double uy, double dx, double dy, QPointF center,
                                            double startRadius, double radiusChange, int count,
                                            std::int32_t* entries) {
    const double cx = center.x(), cy = center.y();
    for (int i = 0; i < count; ++i) {
        const double px = ux + i * dx - cx, py = uy + i * dy - cy;
        // The sum of squares is never negative, so the root needs no check of its own.
        const double distance = __builtin_sqrt(px * px + py * py);
        entries[i] = entryOf((distance - startRadius) / radiusChange);
    }
}

// Sixteen pixels composited at once in floats, the same sums the one-pixel path works:
// source times share, plus what lies beneath times 1 − source alpha times share, plus the
// dither, all in 1/256 of a level, truncated. `ditherRow` holds the thresholds of sixteen
// pixels starting at a column that is a multiple of eight from the first, four lanes each.
PELMORA_WIDE_VECTORS void blendSixteens(const float* table, const std::int32_t* entries, const float* shares,
                                        const float* ditherRow, int groups, std::uint8_t* out) {
    using namespace vectors;
    const Floats16 dither[4] = {loadFloats(ditherRow), loadFloats(ditherRow + 16), loadFloats(ditherRow + 32),
                                loadFloats(ditherRow + 48)};
    for (int g = 0; g < groups; ++g, entries += 16, shares += 16, out += 64) {
        Floats16 under[4];
        bytes64ToFloats(out, under);
        // Each pixel's share in its four lanes, spread within the register.
        const Floats16 all = loadFloats(shares);
        const Floats16 spread[4] = {
            __builtin_shufflevector(all, all, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
            __builtin_shufflevector(all, all, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7),
            __builtin_shufflevector(all, all, 8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11),
            __builtin_shufflevector(all, all, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15)};
        for (int q = 0; q < 4; ++q) {
            // Put together in registers: going through memory would stall on the stores.
            Floats4 entry[4];
            for (int k = 0; k < 4; ++k) std::memcpy(&entry[k], table + 4 * std::size_t(entries[4 * q + k]), 16);
            typedef float Floats8 __attribute__((vector_size(32)));
            const Floats8 low = __builtin_shufflevector(entry[0], entry[1], 0, 1, 2, 3, 4, 5, 6, 7);
            const Floats8 high = __builtin_shufflevector(entry[2], entry[3], 0, 1, 2, 3, 4, 5, 6, 7);
            const Floats16 s =
                __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const Floats16 w = spread[q];
            const Floats16 alpha = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
            const Floats16 keep = 1.0f - alpha / 256 * w / 255;
            Floats16 sum = (s * w + under[q] * 256 * keep + dither[q]) / 256;
            sum = sum < 255.0f ? sum : Floats16{} + 255.0f;
            const Bytes16 bytes = __builtin_convertvector(__builtin_convertvector(sum, Ints16), Bytes16);
            std::memcpy(out + 16 * q, &bytes, 16);
        }
    }
}

}  // namespace

GradientShading::GradientShading(Kind kind, const Gradient& gradient, const QTransform& toUser)
    : kind_(kind), toUser_(toUser) {
    for (const Gradient::Stop& stop : gradient.stops) {
        const Color& c = stop.color;
        stops_.push_back({clampedFinite(stop.location, 0, 1),
                          {clampedFinite(c.red, 0, 1), clampedFinite(c.green, 0, 1), clampedFinite(c.blue, 0, 1),
                           clampedFinite(c.alpha, 0, 1)}});
    }
    std::stable_sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
    packed_.reserve(tableSize);
    levels_.reserve(4 * tableSize);
    for (int i = 0; i < tableSize; ++i) {
        float levels[4];
        colorAt(double(i) / (tableSize - 1), levels);
        std::uint64_t lanes = 0;
        for (int k = 0; k < 4; ++k)
            lanes |= std::uint64_t(std::min(255.0f * 256, levels[k] * 256 + 0.5f)) << (16 * k);
        packed_.push_back(lanes);
        for (int k = 0; k < 4; ++k) levels_.push_back(float((lanes >> (16 * k)) & 0xffff));
    }
}

GradientShading GradientShading::linear(const Gradient& gradient, QPointF start, QPointF end,
                                        const QTransform& toUser) {
    GradientShading shading(Kind::linear, gradient, toUser);
    shading.start_ = start;
    const QPointF d = end - start;
    const double lengthSquared = QPointF::dotProduct(d, d);
    // Without a direction every point lies at the start.
    if (lengthSquared > 0 && std::isfinite(lengthSquared)) shading.along_ = d / lengthSquared;
    return shading;
}

GradientShading GradientShading::radial(const Gradient& gradient, QPointF startCenter, double startRadius,
                                        QPointF endCenter, double endRadius, const QTransform& toUser) {
    GradientShading shading(Kind::radial, gradient, toUser);
    shading.center_ = startCenter;
    shading.radius_ = startRadius;
    shading.centerShift_ = endCenter - startCenter;
    shading.radiusChange_ = endRadius - startRadius;
    shading.leading_ = QPointF::dotProduct(shading.centerShift_, shading.centerShift_) -
                       shading.radiusChange_ * shading.radiusChange_;
    return shading;
}

bool GradientShading::isOpaque() const {
    return std::all_of(stops_.begin(), stops_.end(), [](const Stop& s) { return s.color[3] >= 1; });
}

double GradientShading::locationAt(double ux, double uy) const {
    if (kind_ == Kind::linear) return (ux - start_.x()) * along_.x() + (uy - start_.y()) * along_.y();
    // The circle at location t has centre c0 + t·Δc and radius r0 + t·Δr; it passes through p
    // where |p − c0 − t·Δc|² = (r0 + t·Δr)², a quadratic a·t² − 2b·t + c = 0.
    const double px = ux - center_.x(), py = uy - center_.y();
    const double b = px * centerShift_.x() + py * centerShift_.y() + radius_ * radiusChange_;
    const double c = px * px + py * py - radius_ * radius_;
    auto reaches = [&](double t) { return radius_ + t * radiusChange_ >= 0; };
    if (leading_ == 0) {
        if (b == 0) return unreached;
        const double t = c / (2 * b);
        return reaches(t) ? t : unreached;
    }
    const double discriminant = b * b - leading_ * c;
    if (!(discriminant >= 0)) return unreached;
    const double root = std::sqrt(discriminant);
    const double t1 = (b + root) / leading_, t2 = (b - root) / leading_;
    const double larger = std::max(t1, t2), smaller = std::min(t1, t2);
    if (reaches(larger)) return larger;
    return reaches(smaller) ? smaller : unreached;
}

void GradientShading::colorAt(double t, float (&levels)[4]) const {
    const double* color = stops_.front().color;
    double mixed[4];
    if (t > stops_.front().location) {
        color = stops_.back().color;
        for (std::size_t i = 0; i + 1 < stops_.size(); ++i) {
            const Stop &from = stops_[i], &to = stops_[i + 1];
            if (t >= to.location) continue;
            // Each component, alpha too, runs linearly on its own; premultiplied afterwards.
            const double u = (t - from.location) / (to.location - from.location);
            for (int k = 0; k < 4; ++k) mixed[k] = from.color[k] + (to.color[k] - from.color[k]) * u;
            color = mixed;
            break;
        }
    }
    const double alpha = color[3] * 255;
    for (int k = 0; k < 3; ++k) levels[k] = float(color[k] * alpha);
    levels[3] = float(alpha);
}

void GradientShading::entriesOfRow(int y, int x, int count, std::int32_t* entries) const {
    // Device pixels are sampled at their centres; along a row the user point moves evenly.
    const double cx = x + 0.5, cy = y + 0.5;
    const double ux = toUser_.m11() * cx + toUser_.m21() * cy + toUser_.dx();
    const double uy = toUser_.m12() * cx + toUser_.m22() * cy + toUser_.dy();
    if (kind_ == Kind::linear) {
        const double step = toUser_.m11() * along_.x() + toUser_.m12() * along_.y();
        evenEntries(locationAt(ux, uy), step, count, entries);
        return;
    }
    // Circles around one centre growing outwards, as glows are: every point is reached.
    if (centerShift_.isNull() && radiusChange_ > 0) {
        concentricEntries(ux, uy, toUser_.m11(), toUser_.m12(), center_, radius_, radiusChange_, count, entries);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const double t = locationAt(ux + i * toUser_.m11(), uy + i * toUser_.m12());
        entries[i] = std::isnan(t) ? -1 : entryOf(t);
    }
}

template <typename Visit>
void GradientShading::visitRow(int y, int x, int width, Visit&& visit) const {
    std::int32_t entries[runLength];
    for (int start = 0; start < width; start += runLength) {
        const int count = std::min(runLength, width - start);
        entriesOfRow(y, x + start, count, entries);
        for (int i = 0; i < count; ++i) visit(start + i, entries[i]);
    }
}

void GradientShading::shadeRow(int y, int x, int width, std::uint8_t* out, bool keepUnreached) const {
    // A row along which the colour does not change (a linear gradient across it) repeats
    // the dither's eight pixels.
    std::int32_t ends[2];
    if (kind_ == Kind::linear && width > 2 * ditherSide) {
        entriesOfRow(y, x, 1, ends);
        entriesOfRow(y, x + width - 1, 1, ends + 1);
        if (ends[0] == ends[1]) {
            shadeRow(y, x, ditherSide, out, keepUnreached);
            for (int i = ditherSide; i < width; i += ditherSide)
                std::memcpy(out + 4 * std::size_t(i), out, 4 * std::size_t(std::min(ditherSide, width - i)));
            return;
        }
    }
    const auto& dither = packedThresholds[std::size_t(y & (ditherSide - 1))];
    visitRow(y, x, width, [&](int i, int entry) {
        std::uint8_t* px = out + 4 * std::size_t(i);
        if (entry < 0) {
            if (!keepUnreached) std::memset(px, 0, 4);
            return;
        }
        // One threshold for all four components keeps every colour level within its alpha.
        const std::uint32_t pixel =
            truncatedPixel(packed_[std::size_t(entry)] + dither[std::size_t((x + i) & (ditherSide - 1))]);
        std::memcpy(px, &pixel, 4);
    });
}

void GradientShading::blendRow(int y, int x, int width, const std::uint8_t* coverage, float opacity,
                               std::uint8_t* out) const {
    // Worked in 1/256 of a level like the plain shading, so a fully covered opaque pixel
    // comes out exactly as it would be written.
    const auto& dither = packedThresholds[std::size_t(y & (ditherSide - 1))];
    alignas(64) float ditherRow[64];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            ditherRow[4 * i + c] = float(dither[std::size_t((x + i) & (ditherSide - 1))] & 0xffff);
    float shareOf[256];
    for (int c = 0; c < 256; ++c) shareOf[c] = float(c) / 255 * opacity;
    std::int32_t entries[runLength];
    alignas(64) float shares[runLength];
    for (int start = 0; start < width; start += runLength) {
        const int count = std::min(runLength, width - start);
        // Runs the area does not cover at all are left alone.
        std::uint64_t covered = 0;
        for (int i = 0; i < count; ++i) covered |= coverage[start + i];
        if (covered == 0) continue;
        entriesOfRow(y, x + start, count, entries);
        bool anyShare = false;
        for (int i = 0; i < count; ++i) {
            float share = shareOf[coverage[start + i]];
            // A pixel left as it is: no share of a colour adds nothing beneath the dither.
            if (!(share > 0) || entries[i] < 0) share = 0, entries[i] = 0;
            shares[i] = share;
            anyShare |= share > 0;
        }
        if (!anyShare) continue;
        const int groups = count / 16;
        blendSixteens(levels_.data(), entries, shares, ditherRow, groups, out + 4 * std::size_t(start));
        for (int i = 16 * groups; i < count; ++i) {
            if (!(shares[i] > 0)) continue;
            const float share = shares[i];
            const float* lane = levels_.data() + 4 * std::size_t(entries[i]);
            std::uint8_t* px = out + 4 * std::size_t(start + i);
            const float under = 1 - lane[3] / 256 * share / 255;
            const float d = float(dither[std::size_t((x + start + i) & (ditherSide - 1))] & 0xffff);
            for (int k = 0; k < 4; ++k)
                px[k] = std::uint8_t(std::min(255.0f, (lane[k] * share + float(px[k]) * 256 * under + d) / 256));
        }
    }
}

}  // namespace pelmora::platform
