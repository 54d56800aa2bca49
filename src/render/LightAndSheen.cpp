/*
 * Builds the light and sheen layer that is laid over a tilted shot. lightCosines models the shot
 * as a plane spanning x in −1…1 and y in −aspect…aspect, rolled, panned and tilted, and lights it
 * from a point on the view axis. lightMap turns each texel's cosine, measured against the mean
 * over all texels, into a translucent white or black texel. lightLayer stretches that map over a
 * reduced surface-sized context and then draws a white sheen band along the direction of pan and
 * tilt. sheenFactor scales that band by how far the plane faces away from the viewer.
 */
#include "render/LightAndSheen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Rounding.h"
#include "render/RenderError.h"

namespace pelmora {

using platform::Color;
using platform::Gradient;
using platform::Image;
using platform::Size;

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

std::uint8_t byteLevel(double unit) {
    return std::uint8_t(platform::roundHalfAway(platform::clampedFinite(unit, 0, 1) * 255));
}

// The cosine between the turned plane's normal and the direction to the light, for every
// texel, bottom row first; negative cosines (facing away) count as 0.
using Cosines = std::array<double, lightMapSide * lightMapSide>;

Cosines lightCosines(double aspect, const TiltSettings& tilt) {
    const double p = radians(tilt.pan), t = radians(tilt.tilt), r = radians(tilt.roll);
    // The light sits three half-diagonals of the plane in front of it. With aspect 0.75 the
    // half-diagonal is sqrt(1.5625) = 1.25, so the distance is 3.75.
    const double distance = 3 * std::sqrt(aspect * aspect + 1);
    const double nx = std::sin(p), ny = -std::sin(t) * std::cos(p), nz = std::cos(t) * std::cos(p);
    Cosines cosines{};
    for (int j = 0; j < lightMapSide; ++j) {
        // Row j = 0 lands at y = −aspect and row 63 at +aspect, so the map's rows run bottom
        // first.
        const double y = (2.0 * j / (lightMapSide - 1) - 1) * aspect;
        for (int i = 0; i < lightMapSide; ++i) {
            const double x = 2.0 * i / (lightMapSide - 1) - 1;
            // The roll turns the texel's point within the plane before pan and tilt move it.
            const double x1 = x * std::cos(r) - y * std::sin(r);
            const double y1 = x * std::sin(r) + y * std::cos(r);
            // Pan about the vertical axis, then tilt about the horizontal one.
            const double qx = std::cos(p) * x1;
            const double qy = std::cos(t) * y1 + std::sin(t) * std::sin(p) * x1;
            const double qz = std::sin(t) * y1 - std::cos(t) * std::sin(p) * x1;
            const double vx = -qx, vy = -qy, vz = distance - qz;
            const double squared = vx * vx + vy * vy + vz * vz;
            double c = 0;
            // The squared distance is zero only at the light itself, and that case is left at 0
            // rather than divided by zero.
            if (squared > 0) c = std::max(0.0, (nx * vx + ny * vy + nz * vz) / std::sqrt(squared));
            cosines[std::size_t(j * lightMapSide + i)] = c;
        }
    }
    return cosines;
}

}  // namespace

double sheenFactor(double pan, double tilt) {
    const double c = std::cos(radians(pan)) * std::cos(radians(tilt));
    // The product of the two cosines is the cosine between the normal and the view axis, and v is
    // its sine. For pan 60 and tilt 0, c = 0.5 and v ≈ 0.866. Rounding can push c² past 1, which
    // makes the square root NaN, and that case returns 0.
    const double v = std::sqrt(1 - c * c);
    if (!std::isfinite(v)) return 0;
    return std::min(1.0, v);
}

Gradient sheenGradient(double alpha) {
    return Gradient{{{0, Color{1, 1, 1, 0}},
                     {0.26, Color{1, 1, 1, 0.3 * alpha}},
                     {0.44, Color{1, 1, 1, alpha}},
                     {0.68, Color{1, 1, 1, 0.22 * alpha}},
                     {1, Color{1, 1, 1, 0}}}};
}

Image lightMap(double aspect, const RenderLayout& layout) {
    auto buffer = platform::ImageBuffer::make(lightMapSide, lightMapSide);
    if (!buffer) throw RenderError::contextCreationFailed({lightMapSide, lightMapSide});
    const Cosines cosines = lightCosines(aspect, layout.tilt);
    double sum = 0;
    for (double c : cosines) sum += c;
    const double mean = sum / double(cosines.size());
    // Without any light there is no average to shade against: the map stays clear.
    if (!(mean != 0) || !std::isfinite(mean)) return std::move(*buffer).freeze();
    for (int j = 0; j < lightMapSide; ++j) {
        std::uint8_t* px = buffer->row(lightMapSide - 1 - j);  // rows are stored top first
        for (int i = 0; i < lightMapSide; ++i, px += 4) {
            // Worked values with strength 0.5: a texel at 1.1 × mean gives t = 1.15, which is
            // compressed to 1.045, so it is white at alpha 0.045. A texel at 0.8 × mean gives t =
            // 0.7, so it is black at alpha 0.3.
            double t = (cosines[std::size_t(j * lightMapSide + i)] / mean - 1) * 3 * layout.lightStrength + 1;
            if (t > 1) t = 1 + 0.3 * (t - 1);  // highlights are compressed
            const double alpha = std::min(1.0, std::abs(t - 1));
            const double grey = t < 1 ? 0 : 1;
            // The colour bytes hold grey scaled by alpha, so dark texels are all zero except
            // alpha.
            px[0] = px[1] = px[2] = byteLevel(grey * alpha);
            px[3] = byteLevel(alpha);
        }
    }
    return std::move(*buffer).freeze();
}

std::optional<Image> lightLayer(const RenderLayout& layout, double width, double height) {
    const double pan = layout.tilt.pan, tilt = layout.tilt.tilt;
    const double sheen = layout.sheenStrength * sheenFactor(pan, tilt);
    if (!(layout.lightStrength > 0) && !(sheen > 0)) return std::nullopt;
    if (!(width > 0) || !(height > 0)) return std::nullopt;

    // The reduction keeps the long side at most 512. A 2048 × 1024 surface gets k = 4 and a 512 ×
    // 256 layer, and anything smaller keeps k = 1.
    const double k = std::max(1.0, std::max(width, height) / lightLayerLimit);
    const auto w = platform::roundedInt(width / k), h = platform::roundedInt(height / k);
    if (!w || !h) throw RenderError::contextCreationFailed({width / k, height / k});
    // Each side is held to at least one pixel, so a very thin surface still gets a context.
    const int layerWidth = int(std::max<std::int64_t>(1, *w)), layerHeight = int(std::max<std::int64_t>(1, *h));
    auto context = platform::GraphicsContext::make(layerWidth, layerHeight);
    if (!context) throw RenderError::contextCreationFailed({double(layerWidth), double(layerHeight)});
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    // Everything below is drawn in surface pixels.
    context->scale(layerWidth / width, layerHeight / height);

    // The map takes height over width as its aspect, matching the plane's y extent.
    if (layout.lightStrength > 0) context->drawImage(lightMap(height / width, layout), {0, 0, width, height});

    const double alpha = sheen * 0.16;
    if (alpha > 0) {
        // With pan and tilt both 0 this direction has zero length and no band is drawn, which
        // sheenFactor 0 would give anyway.
        double dx = std::sin(radians(pan)), dy = -std::cos(radians(pan)) * std::sin(radians(tilt));
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > 0) {
            dx /= length, dy /= length;
            const double reach = std::sqrt(width * width + height * height) / 2;
            // The band is centred 0.34 half-diagonals along the direction and spans 1.1 on each
            // side. For 400 × 300 the half-diagonal is 250, so the centre moves 85 and the ramp
            // runs 275 either way from it.
            const double cx = width / 2 + 0.34 * reach * dx, cy = height / 2 + 0.34 * reach * dy;
            context->drawLinearGradient(sheenGradient(alpha), {cx - 1.1 * reach * dx, cy - 1.1 * reach * dy},
                                        {cx + 1.1 * reach * dx, cy + 1.1 * reach * dy},
                                        platform::GradientExtension::both());
        }
    }
    return std::move(*context).takeImage();
}

}  // namespace pelmora
