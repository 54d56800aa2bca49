#include "platform/graphics/GradientShading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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
float threshold(int x, int y) {
    const int order = bayer[std::size_t(y & (ditherSide - 1))][std::size_t(x & (ditherSide - 1))];
    constexpr float count = ditherSide * ditherSide;
    return 0.5f + (float(order) + 0.5f - count / 2) / count * ditherSpan;
}

constexpr double unreached = std::numeric_limits<double>::quiet_NaN();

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

bool GradientShading::colorAtPixel(int x, int y, float (&levels)[4]) const {
    // Device pixels are sampled at their centres.
    const double cx = x + 0.5, cy = y + 0.5;
    const double t = locationAt(toUser_.m11() * cx + toUser_.m21() * cy + toUser_.dx(),
                                toUser_.m12() * cx + toUser_.m22() * cy + toUser_.dy());
    if (std::isnan(t)) return false;
    colorAt(std::clamp(t, 0.0, 1.0), levels);
    return true;
}

void GradientShading::shadeRow(int y, int x, int width, std::uint8_t* out, bool keepUnreached) const {
    for (int i = 0; i < width; ++i, out += 4) {
        float levels[4];
        if (!colorAtPixel(x + i, y, levels)) {
            if (!keepUnreached) std::memset(out, 0, 4);
            continue;
        }
        // One threshold for all four components keeps every colour level within its alpha.
        const float d = threshold(x + i, y);
        for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(std::min(255.0f, levels[k] + d));
    }
}

void GradientShading::blendRow(int y, int x, int width, const std::uint8_t* coverage, float opacity,
                               std::uint8_t* out) const {
    for (int i = 0; i < width; ++i, out += 4) {
        const float share = float(coverage[i]) / 255 * opacity;
        float levels[4];
        if (!(share > 0) || !colorAtPixel(x + i, y, levels)) continue;
        const float under = 1 - levels[3] * share / 255;
        const float d = threshold(x + i, y);
        for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(std::min(255.0f, levels[k] * share + out[k] * under + d));
    }
}

}  // namespace pelmora::platform
