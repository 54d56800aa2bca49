#pragma once

#include <cstdint>
#include <vector>

#include <QPointF>
#include <QTransform>

#include "platform/graphics/Gradient.h"

namespace pelmora::platform {

// The colours a gradient gives device pixels, worked out in floating point and brought to
// 8 bits with an ordered dither. Rounding a slow ramp straight to 8 bits leaves bands a
// level apart and many pixels wide, which show on dark backdrops; the dither spreads each
// step over a fixed pattern of less than one level, so the average of an area keeps the
// exact colour. The pattern is tied to device pixel positions, so the same drawing gives
// the same bytes every time.
class GradientShading {
public:
    // `toUser` maps device coordinates (rows top first) into the gradient's own space.
    static GradientShading linear(const Gradient& gradient, QPointF start, QPointF end, const QTransform& toUser);
    // The gradient across the circles interpolated from the start circle (location 0) to
    // the end circle (location 1); a point takes the largest location whose circle passes
    // through it, and none reaches a point no circle of non-negative radius passes through.
    static GradientShading radial(const Gradient& gradient, QPointF startCenter, double startRadius,
                                  QPointF endCenter, double endRadius, const QTransform& toUser);

    // Whether every colour of the ramp is fully opaque.
    bool isOpaque() const;

    // Writes `width` premultiplied RGBA pixels of device row `y` from column `x` to `out`.
    // A pixel the gradient does not reach is written transparent, or left as it is when
    // `keepUnreached` is set.
    void shadeRow(int y, int x, int width, std::uint8_t* out, bool keepUnreached) const;
    // Composites the same pixels source-over onto the premultiplied RGBA pixels at `out`,
    // each at its `coverage` (0 to 255) times `opacity`. The sum is dithered as a whole:
    // rounding what shows of the pixels beneath on its own would leave steps of its own
    // under a faint gradient.
    void blendRow(int y, int x, int width, const std::uint8_t* coverage, float opacity, std::uint8_t* out) const;

private:
    enum class Kind { linear, radial };
    struct Stop {
        double location;
        double color[4];  // red, green, blue in 0 to 1; alpha in 0 to 1
    };

    GradientShading(Kind kind, const Gradient& gradient, const QTransform& toUser);

    // The location of a point of the gradient's space, not clamped to 0 to 1; NaN when no
    // location reaches it.
    double locationAt(double ux, double uy) const;
    // The premultiplied colour at location t, in levels 0 to 255, worked out from the stops.
    void colorAt(double t, float (&levels)[4]) const;
    // The table entries of `count` device pixels of row y from column x, at their centres;
    // -1 where the gradient does not reach.
    void entriesOfRow(int y, int x, int count, std::int32_t* entries) const;
    // Calls visit(i, entry) for each pixel i of the run with its table entry, -1 where the
    // gradient does not reach.
    template <typename Visit>
    void visitRow(int y, int x, int width, Visit&& visit) const;

    Kind kind_;
    std::vector<Stop> stops_;
    // The colours at evenly spaced locations, fine enough that neighbouring entries lie far
    // less than a level apart: premultiplied, in 1/256 of a level, red to alpha in four
    // 16-bit lanes, so that a dither threshold is added to all four at once.
    std::vector<std::uint64_t> packed_;
    // The same lanes as floats, red to alpha, for compositing several pixels at once.
    std::vector<float> levels_;
    QTransform toUser_;
    // Linear: the start point and the end's offset from it over its squared length.
    QPointF start_;
    QPointF along_;
    // Radial: start centre and radius, centre offset and radius change, and the quadratic's
    // leading coefficient.
    QPointF center_;
    double radius_ = 0;
    QPointF centerShift_;
    double radiusChange_ = 0;
    double leading_ = 0;
};

}  // namespace pelmora::platform
