#include "render/BackdropDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora {

using platform::Color;
using platform::GraphicsContext;
using platform::Gradient;
using platform::GradientExtension;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The mesh is painted on a small square and stretched: its blobs are soft, so the low
// resolution does not show, and the cost does not grow with the canvas.
constexpr int meshSide = 256;
constexpr double smallestBlobRadius = 0.001;

Color color(const RGBAColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

void fillSolid(GraphicsContext& context, const RGBAColor& c, const Rect& rect) {
    context.setFillColor(color(c));
    context.fillRect(rect);
}

void drawLinearGradient(GraphicsContext& context, const Background::LinearGradient& g, const Rect& rect) {
    const Gradient ramp{{{0, color(g.from)}, {1, color(g.to)}}};
    const BackdropGradientEnds ends = backdropGradientStart(g.angle, rect);
    // Ends that are not numbers (an angle or size that is not finite) give no gradient line.
    if (!std::isfinite(ends.start.x) || !std::isfinite(ends.start.y) || !std::isfinite(ends.end.x) ||
        !std::isfinite(ends.end.y)) {
        fillSolid(context, g.from, rect);
        return;
    }
    // Extended both ways, the gradient covers the whole bitmap, which is the rectangle.
    context.drawLinearGradient(ramp, ends.start, ends.end, GradientExtension::both());
}

void drawMesh(GraphicsContext& context, const Background::Mesh& mesh, const Rect& rect) {
    auto texture = GraphicsContext::make(meshSide, meshSide);
    if (!texture) {
        fillSolid(context, mesh.base, rect);
        return;
    }
    fillSolid(*texture, mesh.base, Rect(0, 0, meshSide, meshSide));
    for (const MeshBlob& blob : mesh.blobs) {
        const Color inner = color(blob.color);
        const Color outer{inner.red, inner.green, inner.blue, 0};
        const Point center{blob.x * meshSide, (1 - blob.y) * meshSide};
        const double radius = std::max(smallestBlobRadius, blob.radius) * meshSide;
        // A blob that is not a number anywhere cannot be placed; leave it out.
        if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius)) continue;
        texture->drawRadialGradient(Gradient{{{0, inner}, {1, outer}}}, center, 0, center, radius,
                                    GradientExtension::none());
    }
    const platform::Image image = std::move(*texture).takeImage();
    const platform::GraphicsStateGuard saved(context);
    context.setInterpolationQuality(platform::InterpolationQuality::high);
    context.setBlendMode(platform::BlendMode::normal);
    context.drawImage(image, rect);
}

}  // namespace

BackdropGradientEnds backdropGradientStart(double angle, const Rect& rect) {
    const double theta = (angle - 90) * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    const double half = (rect.width() * std::abs(c) + rect.height() * std::abs(s)) / 2;
    return {{rect.midX() - c * half, rect.midY() + s * half}, {rect.midX() + c * half, rect.midY() - s * half}};
}

void drawBackdrop(const Background& background, GraphicsContext& context, Size size) {
    const Rect rect(0, 0, size.width, size.height);
    switch (background.kind()) {
        case Background::Kind::solid:
            fillSolid(context, background.asSolid()->color, rect);
            break;
        case Background::Kind::linearGradient:
            drawLinearGradient(context, *background.asLinearGradient(), rect);
            break;
        case Background::Kind::mesh:
            drawMesh(context, *background.asMesh(), rect);
            break;
        case Background::Kind::transparent:
            context.clearRect(rect);
            break;
    }
}

}  // namespace pelmora
