#include "render/Shadows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/geometry/Rounding.h"
#include "platform/tasks/RenderPool.h"
#include "render/LayerCombine.h"
#include "render/RenderError.h"

namespace pelmora {

using platform::Path;
using platform::Rect;
using platform::Size;

namespace {

// Reduced shadow bitmaps are made only up to this many pixels on a side; beyond it the
// request cannot be a shadow of any canvas a render may have.
constexpr double bitmapSideLimit = 1 << 20;

double reach(const ShadowCast& cast) {
    return std::max(std::abs(cast.offset.width), std::abs(cast.offset.height)) + cast.blur;
}

// Outline units per shadow pixel: heavy blurs lose nothing at a lower resolution.
double reductionFor(double blur) {
    return std::clamp(std::floor(platform::clampedFinite(blur, 0, 1e9) / 6), 1.0, 4.0);
}

template <typename Make>
RenderCache::ShadowLayer cached(RenderCache* cache, const RenderCache::ShadowKey& key, Make make) {
    if (!cache) return make();
    if (auto hit = cache->shadow(key)) return std::move(*hit);
    RenderCache::ShadowLayer made = make();
    cache->storeShadow(key, made);
    return made;
}

}  // namespace

RenderCache::ShadowLayer shadowImage(const ShadowCast& cast, const Path& outline) {
    // An outline without elements has no bounding box at all, so no room is made for it.
    if (outline.isEmpty()) throw RenderError::contextCreationFailed({0, 0});
    const double pad = std::ceil(reach(cast)) + 2;
    const Rect box = outline.boundingBox();
    const double x0 = std::floor(box.minX() - pad), y0 = std::floor(box.minY() - pad);
    const Rect room(x0, y0, std::ceil(box.maxX() + pad) - x0, std::ceil(box.maxY() + pad) - y0);
    const double r = reductionFor(cast.blur);
    const double width = std::ceil(room.width() / r), height = std::ceil(room.height() / r);
    const Size pixels{width, height};

    if (!(room.width() > 0) || !(room.height() > 0)) throw RenderError::contextCreationFailed(pixels);
    if (!(width <= bitmapSideLimit) || !(height <= bitmapSideLimit)) throw RenderError::contextCreationFailed(pixels);
    auto context = platform::GraphicsContext::make(std::max(1, int(width)), std::max(1, int(height)));
    if (!context) throw RenderError::contextCreationFailed(pixels);

    context->scale(1 / r, 1 / r);
    context->translate(-room.minX(), -room.minY());
    // The shape is filled far to the right, outside the bitmap, and only its shadow, moved
    // back by the same distance, lands in it.
    const double shift = room.width() + 2 * pad;
    context->translate(shift, 0);
    context->setShadow({{(cast.offset.width - shift) / r, cast.offset.height / r},
                        cast.blur / r,
                        {cast.color.red, cast.color.green, cast.color.blue, cast.color.alpha}});
    context->setFillColor({0, 0, 0, 1});
    context->fillPath(outline);
    platform::Image image = std::move(*context).takeImage();
    const Rect frame(room.minX(), room.minY(), image.width() * r, image.height() * r);
    return {std::move(image), frame, r};
}

namespace {

// Every cast rasterised at once on the render pool, each through the cache when one is given.
std::vector<FadedLayer> rasterisedCasts(const std::vector<ShadowCast>& casts, const Path& outline,
                                        RenderCache* cache) {
    std::vector<FadedLayer> rasterised(casts.size());
    platform::RenderPool::shared().parallelFor(int(casts.size()), 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const ShadowCast& cast = casts[std::size_t(i)];
            ShadowCast opaque = cast;
            opaque.color.alpha = 1;
            // Kept without its opacity, so a change of opacity alone reuses the rasterised cast.
            auto layer = cached(cache, {outline, {opaque}}, [&] { return shadowImage(opaque, outline); });
            rasterised[std::size_t(i)] = {layer.image, layer.frame, layer.reduction, cast.color.alpha};
        }
    });
    return rasterised;
}

Rect unionFrame(const std::vector<FadedLayer>& rasterised) {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const FadedLayer& r : rasterised) {
        const Rect& f = r.frame;
        x0 = any ? std::min(x0, f.minX()) : f.minX();
        y0 = any ? std::min(y0, f.minY()) : f.minY();
        x1 = any ? std::max(x1, f.maxX()) : f.maxX();
        y1 = any ? std::max(y1, f.maxY()) : f.maxY();
        any = true;
    }
    const Rect frame(x0, y0, x1 - x0, y1 - y0);
    if (!any || !(frame.width() > 0) || !(frame.height() > 0)) throw RenderError::contextCreationFailed(frame.size);
    return frame;
}

}  // namespace

RenderCache::ShadowLayer shadowLayer(const std::vector<ShadowCast>& casts, const Path& outline, RenderCache* cache) {
    const std::vector<FadedLayer> rasterised = rasterisedCasts(casts, outline, cache);
    const Rect frame = unionFrame(rasterised);
    // One pass over the full-resolution layer: each cast faded, scaled back up, placed and
    // laid over the ones before it.
    auto image = combineLayers(rasterised, frame);
    if (!image) throw RenderError::contextCreationFailed(frame.size);
    return {std::move(*image), frame, 1};
}

void drawShadows(const std::vector<ShadowCast>& casts, const Path& outline, platform::GraphicsContext& context,
                 const RenderLayout& layout, RenderCache* cache, double bandPixels) {
    std::vector<ShadowCast> kept;
    std::copy_if(casts.begin(), casts.end(), std::back_inserter(kept), [](const ShadowCast& c) { return reach(c) > 0; });
    if (kept.empty()) return;

    std::optional<RenderCache::ShadowLayer> whole;
    std::vector<FadedLayer> rasterised;
    Rect frame;
    if (cache) {
        whole = cached(cache, {outline, kept}, [&] { return shadowLayer(kept, outline, cache); });
        frame = whole->frame;
    } else {
        rasterised = rasterisedCasts(kept, outline, nullptr);
        frame = unionFrame(rasterised);
    }

    Size reference = layout.sourcePixelSize;
    if (layout.projection && layout.projection->size.width > 0 && layout.projection->size.height > 0)
        reference = layout.projection->size;
    const double sx = layout.shotRect.width() / std::max(1.0, reference.width);
    const double sy = layout.shotRect.height() / std::max(1.0, reference.height);
    const double x = platform::roundHalfAway(frame.minX() * sx + layout.shotRect.minX());
    const double y = platform::roundHalfAway(frame.minY() * sy + layout.shotRect.minY());

    const platform::GraphicsStateGuard saved(context);
    context.setInterpolationQuality(platform::InterpolationQuality::none);
    context.setBlendMode(platform::BlendMode::normal);
    if (whole) {
        context.drawImage(whole->image, Rect(x, y, frame.width(), frame.height()));
        return;
    }
    // Combined and copied a band of whole rows at a time, so the full-resolution shadow
    // never exists whole; every pixel comes out as the whole layer would give it.
    const double rows = std::max(1.0, std::floor(bandPixels / frame.width()));
    for (double bottom = 0; bottom < frame.height(); bottom += rows) {
        const Rect band(frame.minX(), frame.minY() + bottom, frame.width(), std::min(rows, frame.height() - bottom));
        auto image = combineLayers(rasterised, band);
        if (!image) throw RenderError::contextCreationFailed(band.size);
        context.drawImage(*image, Rect(x, y + bottom, band.width(), band.height()));
    }
}

}  // namespace pelmora
