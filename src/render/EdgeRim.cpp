#include "render/EdgeRim.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/FrameGeometry.h"
#include "render/RenderError.h"
#include "render/RoundedRect.h"
#include "render/SurfaceContext.h"

namespace pelmora {

using platform::GraphicsContext;
using platform::Image;
using platform::Path;
using platform::Rect;
using platform::Size;

namespace {

// Dark at the bottom, clear from 45 % of the height, light at the top.
platform::Gradient rimGradient(double strength) {
    return {{{0, {0, 0, 0, 0.35 * strength}}, {0.45, {0, 0, 0, 0}}, {1, {1, 1, 1, 0.55 * strength}}}};
}

void paintRim(GraphicsContext& ctx, double strength, double height) {
    ctx.drawLinearGradient(rimGradient(strength), {0, 0}, {0, height}, platform::GradientExtension::both());
}

// The stacked sheets and the shot, when the frame stacks them.
std::optional<RoundedRects> stackedOutline(const RenderLayout& layout) {
    const FrameGeometry g = FrameRenderer::geometry(layout.frameSource, layout.frame);
    if (!(g.framedSize.width > 0)) return std::nullopt;
    return FrameRenderer::outline(layout.frame, layout.frameSource,
                                  layout.sourcePixelSize.width / g.framedSize.width, layout.cornerRadius);
}

void drawEdgeInto(GraphicsContext& ctx, const Image& image, platform::Point origin, const RenderLayout& layout,
                  double W, double H) {
    {
        const platform::GraphicsStateGuard saved(ctx);
        ctx.clip(surfaceOutline(layout));
        ctx.drawImage(image, {origin.x, origin.y, double(image.width()), double(image.height())});
    }
    strokeEdgeRim(ctx, layout, W, H);
}

}  // namespace

Path surfaceOutline(const RenderLayout& layout) {
    if (const auto stacked = stackedOutline(layout)) return makePath(*stacked);
    const Size& S = layout.sourcePixelSize;
    const RoundedRect box = RoundedRect::fitting({0, 0, S.width, S.height}, layout.cornerRadius);
    return Path::roundedRect(box.rect, box.radius, box.radius);
}

Image drawEdge(const Image& image, const RenderLayout& layout) {
    GraphicsContext ctx = surfaceContext(layout.sourcePixelSize);
    drawEdgeInto(ctx, image, {0, 0}, layout, ctx.width(), ctx.height());
    return std::move(ctx).takeImage();
}

Image drawEdge(const Image& image, const RenderLayout& layout, const Rect& part) {
    return drawEdge(image, {0, 0}, layout, part);
}

Image drawEdge(const Image& image, platform::Point origin, const RenderLayout& layout, const Rect& part) {
    const auto pixels = surfacePixels(layout.sourcePixelSize);
    if (!pixels) throw RenderError::contextCreationFailed(layout.sourcePixelSize);
    GraphicsContext ctx = surfaceContext(part.size);
    // Whole-pixel moves, so the part's pixels are the ones the whole surface would have.
    ctx.translate(-part.minX(), -part.minY());
    drawEdgeInto(ctx, image, origin, layout, pixels->width, pixels->height);
    return std::move(ctx).takeImage();
}

void strokeEdgeRim(GraphicsContext& ctx, const RenderLayout& layout, double W, double H) {
    const double s = layout.edgeStrength;
    const double w = layout.edgeWidth;
    if (!(s > 0) || !(w > 0)) return;
    if (layout.frame == FrameStyle::stack) {
        stackEdgeRim(ctx, layout, H);
        return;
    }

    const Rect R{w / 2, w / 2, W - w, H - w};
    if (!(R.width() > 0) || !(R.height() > 0)) return;
    const double q = std::max(layout.cornerRadius - w / 2, 0.0);

    const platform::GraphicsStateGuard saved(ctx);
    // The ring runs from the bitmap's edge w pixels inward; its outer corners have the
    // surface's radius.
    ctx.clip(Path::roundedRect(R, q, q).stroked(w));
    for (const Rect& strip : edgeStrips(W, H, std::ceil(q + w) + 1)) {
        const platform::GraphicsStateGuard savedStrip(ctx);
        ctx.clipToRect(strip);
        paintRim(ctx, s, H);
    }
}

void stackEdgeRim(GraphicsContext& ctx, const RenderLayout& layout, double H) {
    const Path outline = surfaceOutline(layout);
    const platform::GraphicsStateGuard saved(ctx);
    // Half of a stroke twice as wide along the outer boundary, kept inside the outline: a
    // band w wide. The boundary is the sheets and the shot merged, so the stroke follows only
    // the outline, not the sheets' edges where they pass under the shot.
    ctx.clip(outline);
    ctx.clip(outline.unitedOutline().stroked(2 * layout.edgeWidth));
    paintRim(ctx, layout.edgeStrength, H);
}

std::vector<Rect> edgeStrips(double W, double H, double b) {
    const Rect whole{0, 0, W, H};
    if (!std::isfinite(b)) return {whole};
    const double t = std::min({std::floor(W / 2), std::floor(H / 2), b});
    if (!(t > 0)) return {whole};
    return {{0, 0, W, t}, {0, H - t, W, t}, {0, t, t, H - 2 * t}, {W - t, t, t, H - 2 * t}};
}

}  // namespace pelmora
