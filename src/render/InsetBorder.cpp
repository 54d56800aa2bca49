#include "render/InsetBorder.h"

#include <algorithm>
#include <cmath>

#include "platform/filters/FilterImage.h"
#include "platform/image/ImageCrop.h"
#include "platform/graphics/Path.h"
#include "render/EdgeMatch.h"
#include "render/RenderFoundations.h"
#include "render/SurfaceContext.h"

namespace pelmora {

using platform::FilterImage;
using platform::GraphicsContext;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// `r` grown to the whole pixels it touches.
Rect roundedOutward(const Rect& r) {
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

// A rectangle of a bitmap in drawing space (origin bottom-left, y up) as the crop takes it
// (origin top-left, y down).
Rect topDown(const Rect& r, double imageHeight) {
    return {r.minX(), imageHeight - r.maxY(), r.width(), r.height()};
}

}  // namespace

Image drawInset(const Image& shot, const RenderLayout& layout) {
    const double i = layout.insetWidth;
    if (!(i > 0)) return shot;

    const Size& S = layout.sourcePixelSize;
    GraphicsContext ctx = surfaceContext(S);
    if (!layout.insetMatchesEdge || !matchEdgeFill(shot, layout, ctx)) {
        const RGBAColor& c = layout.insetColor;
        ctx.setFillColor({c.red, c.green, c.blue, c.alpha});
        ctx.fillRect({0, 0, S.width, S.height});
    }

    const double r = std::max(layout.cornerRadius - i, 0.0);
    {
        const platform::GraphicsStateGuard saved(ctx);
        ctx.clip(platform::Path::roundedRect({i, i, S.width - 2 * i, S.height - 2 * i}, r, r));
        ctx.drawImage(shot, {i, i, double(shot.width()), double(shot.height())});
    }
    return std::move(ctx).takeImage();
}

bool matchEdgeFill(const Image& shot, const RenderLayout& layout, GraphicsContext& ctx) {
    const double i = layout.insetWidth;
    const Size& S = layout.sourcePixelSize;
    // Clear of any outline or anti-aliased rim the shot's own edge may carry.
    const double margin = std::max(2.0, 2 * layout.edgeWidth);
    const double m = i + margin;

    const Rect core = roundedOutward({m, m, S.width - 2 * m, S.height - 2 * m});
    if (!(core.width() >= 1) || !(core.height() >= 1)) return false;

    const Rect inShot{core.minX() - i, core.minY() - i, core.width(), core.height()};
    const auto crop = platform::croppedImage(shot, topDown(inShot, shot.height()));
    if (!crop) return false;
    const auto sampled = EdgeMatch::sample(*crop);
    if (!sampled) return false;

    const EdgeMatch::Pixel& c = sampled->color;
    ctx.setFillColor({c.red, c.green, c.blue, c.alpha});
    ctx.fillRect({0, 0, S.width, S.height});
    // A busy or partly transparent edge cannot be continued: the flat colour stays.
    if (sampled->irregular) return true;

    // The crop over its edge colour, so transparent pixels show the colour, its outermost
    // rows and columns repeated outward and softened.
    const Rect cropExtent{0, 0, double(crop->width()), double(crop->height())};
    const FilterImage solid = FilterImage::fromColor(c.red, c.green, c.blue, c.alpha).cropped(cropExtent);
    const FilterImage continued = FilterImage::fromImage(*crop)
                                      .composited(solid)
                                      .translated(core.minX(), core.minY())
                                      .clampedToExtent()
                                      .gaussianBlurred(std::max(0.5, 0.06 * i))
                                      .cropped({0, 0, S.width, S.height});
    if (const auto rendered = sharedFilterContext().render(continued, {0, 0, S.width, S.height}))
        ctx.drawImage(*rendered, {0, 0, S.width, S.height});
    return true;
}

}  // namespace pelmora
