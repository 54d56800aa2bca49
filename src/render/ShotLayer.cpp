#include "render/ShotLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "platform/filters/GaussianBlur.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/image/PixelStore.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Rounding.h"
#include "render/EdgeRim.h"
#include "render/FocusEffect.h"
#include "render/FrameGeometry.h"
#include "render/FrameRenderer.h"
#include "render/InsetBorder.h"
#include "render/LightAndSheen.h"
#include "render/RenderError.h"
#include "render/RenderFoundations.h"
#include "render/SurfaceContext.h"

namespace pelmora {

using platform::FilterImage;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// A bitmap side made from a double: truncated, never below 1, and small enough for a bitmap.
std::optional<int> bitmapSide(double length) {
    const auto n = platform::pixelCount(length);
    if (!n || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return int(*n);
}

// The framed image enlarged to the target size with plain bilinear interpolation and the
// edges held, as the filter context computes it on every core; nothing unless the target
// enlarges it without being its size. A large export surface would otherwise be drawn on one.
std::optional<FilterImage> enlargement(const Image& framed, Size target) {
    const auto width = bitmapSide(target.width);
    const auto height = bitmapSide(target.height);
    if (!width || !height) throw RenderError::contextCreationFailed(target);
    if (framed.width() == *width && framed.height() == *height &&
        framed.depth() == platform::PixelDepth::eight) {
        return std::nullopt;
    }
    if (*width < framed.width() || *height < framed.height()) return std::nullopt;
    const Rect rect(0, 0, target.width, target.height);
    return FilterImage::fromImage(framed)
        .clampedToExtent()
        .scaled(target.width / framed.width(), target.height / framed.height())
        .cropped(rect);
}

// The framed image at the target size: drawn stretched into a new bitmap, or taken as it is
// when it already has that size, which the stretch would copy unchanged.
Image fittedTo(const Image& framed, Size target) {
    const Rect rect(0, 0, target.width, target.height);
    if (const auto stretched = enlargement(framed, target)) {
        auto bitmap = sharedFilterContext().render(*stretched, rect);
        if (!bitmap) throw RenderError::contextCreationFailed(target);
        return std::move(*bitmap);
    }
    const auto width = bitmapSide(target.width);
    const auto height = bitmapSide(target.height);
    if (framed.width() == *width && framed.height() == *height &&
        framed.depth() == platform::PixelDepth::eight) {
        return framed;
    }
    auto context = platform::GraphicsContext::make(*width, *height);
    if (!context) throw RenderError::contextCreationFailed(target);
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    context->drawImage(framed, rect);
    return std::move(*context).takeImage();
}

// The framed shot's size: the surface less the border.
Size framedSize(const RenderLayout& layout) {
    return {layout.sourcePixelSize.width - 2 * layout.insetWidth, layout.sourcePixelSize.height - 2 * layout.insetWidth};
}

RenderCache::ShotKey framedShotKey(const Image& source, const RenderLayout& layout, FrameStyle frame) {
    const double radius = std::max(layout.cornerRadius - layout.insetWidth, 0.0);
    const bool plain = frame == FrameStyle::none;
    return {source, frame, framedSize(layout), plain ? 0 : radius, plain ? 0 : layout.edgeWidth};
}

// The frame's chrome around the shot at the scale that fills the framed size.
Image framedChrome(const Image& source, const RenderLayout& layout, FrameStyle frame) {
    const Size target = framedSize(layout);
    const FrameGeometry geometry = FrameRenderer::geometry(source.size(), frame);
    const double chromeScale =
        geometry.framedSize.width > 0 ? target.width / geometry.framedSize.width : 1;
    const double radius = std::max(layout.cornerRadius - layout.insetWidth, 0.0);
    return FrameRenderer::framed(frame, source, chromeScale, radius, layout.edgeWidth);
}

// The framed shot for a render that keeps nothing: whole when a render has kept it or when
// it is more than the chrome enlarged, otherwise that enlargement left lazy, so the whole of
// it (hundreds of megabytes for a large export) never exists and parts are drawn as needed.
struct LazyFramedShot {
    Image whole;
    FilterImage enlarged;
    bool isLazy = false;
};

LazyFramedShot lazyFramedShot(const Image& source, const RenderLayout& layout, FrameStyle frame) {
    RenderCache& cache = RenderCache::shared();
    RenderCache::ShotKey key = framedShotKey(source, layout, frame);
    if (auto hit = cache.shot(key)) return {std::move(*hit), FilterImage(), false};
    const Image chrome = framedChrome(source, layout, frame);
    if (auto stretched = enlargement(chrome, key.size)) return {Image(), std::move(*stretched), true};
    Image fitted = fittedTo(chrome, key.size);
    cache.storeShot(std::move(key), fitted);
    return {std::move(fitted), FilterImage(), false};
}

Image shotSurface(const Image& source, const RenderLayout& layout, FrameStyle frame,
                  const std::optional<SurfaceSlot>& slot) {
    if (slot) {
        if (auto hit = slot->cache.surface(slot->key)) return std::move(*hit);
    }
    const Image framed = framedShot(source, layout, frame);
    const Image bordered = drawInset(framed, layout);
    Image surface = drawEdge(bordered, layout);
    if (slot) slot->cache.storeSurface(slot->key, surface);
    return surface;
}

// The stages laid over the surface, made once per composition: the light layer stretched
// over the whole surface, laid on it source-atop so light falls only where the surface is
// opaque, and the focus with its mask.
struct FlatStages {
    std::optional<FilterImage> light;
    std::optional<FocusLayout> focus;
    int width = 0, height = 0;

    // The stages over the whole surface, exact over `need`.
    FilterImage over(const FilterImage& surface, const Rect& need) const {
        const FilterImage lit = light ? light->sourceAtop(surface) : surface;
        if (!focus) return lit;
        const auto mask = focusMask(*focus, width, height, need);
        return mask ? focused(lit, *focus, *mask) : lit;
    }

    // The stages over the whole pixels `part` of the surface, moved so that `part` starts at
    // the origin, exact wherever the part holds the reach of the focus blur and mask around it.
    FilterImage overPart(const FilterImage& surface, const Rect& part) const {
        const FilterImage lit = light ? light->translated(-part.minX(), -part.minY()).sourceAtop(surface) : surface;
        if (!focus) return lit;
        const auto mask = focusMaskIn(*focus, width, height, part);
        return mask ? focused(lit, *focus, *mask) : lit;
    }
};

FlatStages flatStages(const RenderLayout& layout, double width, double height) {
    FlatStages stages{std::nullopt, layout.focus, int(width), int(height)};
    const std::optional<Image> light = lightLayer(layout, width, height);
    if (light && light->width() > 0 && light->height() > 0) {
        stages.light = FilterImage::fromImage(*light)
                           .clampedToExtent()
                           .scaled(width / light->width(), height / light->height())
                           .cropped(Rect(0, 0, width, height));
    }
    return stages;
}

// A part of the flat image: `image` is the flat image moved by -origin, so that a part drawn
// on its own bitmap is read where it lies, without a copy to put it in place.
struct FlatPiece {
    FilterImage image;
    platform::Point origin;

    FilterImage placed() const { return image.translated(origin.x, origin.y); }
};

// The flat image of a composition, evaluated a part at a time: `part(need)` equals the
// whole flat image, whose extent is `extent`, over the rectangle `need`.
struct FlatShot {
    Rect extent;
    std::function<FlatPiece(const Rect&)> part;
};

FlatShot wholeFlatShot(const FilterImage& flat) {
    return {flat.extent(), [flat](const Rect&) { return FlatPiece{flat, {0, 0}}; }};
}

// The whole-pixel rectangle `part` of an enlarged framed shot, as one bitmap.
Image enlargedPart(const FilterImage& enlarged, const Rect& part) {
    auto bitmap = sharedFilterContext().render(enlarged, part);
    if (!bitmap) throw RenderError::contextCreationFailed(part.size);
    return std::move(*bitmap);
}

// The whole pixels of the surface a part needs: `need` grown by `margin`, out to whole pixels,
// starting where the focus mask of the part starts, within `bounds`.
Rect surfacePart(const Rect& need, double margin, const Rect& maskPart, const Rect& bounds) {
    const double x0 = std::max(std::min(std::floor(need.minX() - margin), maskPart.minX()), bounds.minX());
    const double y0 = std::max(std::min(std::floor(need.minY() - margin), maskPart.minY()), bounds.minY());
    const double x1 = std::min(std::max(std::ceil(need.maxX() + margin), maskPart.maxX()), bounds.maxX());
    const double y1 = std::min(std::max(std::ceil(need.maxY() + margin), maskPart.maxY()), bounds.maxY());
    if (!(x1 > x0) || !(y1 > y0)) return Rect(0, 0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The flat image of a composition: from the whole surface when it is kept in a cache,
// otherwise drawing for each part only the rows and columns of the surface and of the focus
// mask it needs, with the focus blur's reach around them, so neither exists whole.
FlatShot flatShot(const Image& source, const RenderLayout& layout, FrameStyle frame,
                  const std::optional<SurfaceSlot>& slot) {
    if (slot) return wholeFlatShot(composeFlat(source, layout, frame, slot));
    const auto pixels = surfacePixels(layout.sourcePixelSize);
    if (!pixels) throw RenderError::contextCreationFailed(layout.sourcePixelSize);
    const Rect extent(0, 0, pixels->width, pixels->height);
    const FlatStages stages = flatStages(layout, extent.width(), extent.height());
    const auto reach = stages.focus ? platform::gaussianBlurReach(stages.focus->blur) : std::optional<int>(0);
    const LazyFramedShot framed = reach && !(layout.insetWidth > 0)
                                      ? lazyFramedShot(source, layout, frame)
                                      : LazyFramedShot{framedShot(source, layout, frame), FilterImage(), false};
    const Image bordered = framed.isLazy ? Image() : drawInset(framed.whole, layout);
    if (!reach) return wholeFlatShot(stages.over(FilterImage::fromImage(drawEdge(bordered, layout)), extent));
    return {extent, [=, margin = double(*reach)](const Rect& need) {
                const Rect maskPart = stages.focus ? focusMaskPart(*stages.focus, stages.width, stages.height, need)
                                                   : Rect(need.minX(), need.minY(), 0, 0);
                const Rect part = surfacePart(need, margin, maskPart, extent);
                if (part.isEmpty()) return FlatPiece{FilterImage(), {0, 0}};
                const Image surface = framed.isLazy
                                          ? drawEdge(enlargedPart(framed.enlarged, part), part.origin, layout, part)
                                          : drawEdge(bordered, layout, part);
                return FlatPiece{stages.overPart(FilterImage::fromImage(surface), part), part.origin};
            }};
}

// An image with nothing but the flat image's extent, for the geometry of the warp.
FilterImage extentOnly(const FlatShot& flat) {
    return FilterImage::fromColor(0, 0, 0, 0).cropped(flat.extent);
}

// Idle blocks kept while a layer is made band by band: more than the planes of one band of
// the largest export take.
constexpr std::size_t bandRetention = std::size_t(1) << 30;

Image renderBands(Size requested, double bandPixels, const std::function<FilterImage(const Rect&)>& bandImage) {
    // The filter context covers every pixel the rectangle touches. A shot scaled to less than
    // a pixel still makes a bitmap of one pixel a side, as every bitmap is at least 1 × 1.
    auto width = platform::truncatedInt(std::ceil(requested.width));
    auto height = platform::truncatedInt(std::ceil(requested.height));
    if (!width || !height || *width < 0 || *height < 0 || *width > std::numeric_limits<int>::max() ||
        *height > std::numeric_limits<int>::max()) {
        throw RenderError::contextCreationFailed(requested);
    }
    const Size size{std::max(requested.width, 1.0), std::max(requested.height, 1.0)};
    *width = std::max<std::int64_t>(*width, 1);
    *height = std::max<std::int64_t>(*height, 1);
    const Rect whole(0, 0, size.width, size.height);
    const auto bandRows = platform::truncatedInt(bandPixels / double(*width));
    const std::int64_t rows = std::max<std::int64_t>(minimumBandRows, bandRows.value_or(*height));
    if (rows >= *height) {
        auto bitmap = sharedFilterContext().render(bandImage(whole), whole);
        if (!bitmap) throw RenderError::contextCreationFailed(size);
        return std::move(*bitmap);
    }

    // Band by band from the bottom, so the large planes of the filter chain never exist whole.
    // Each band's planes serve the next, instead of fresh pages the system must clear.
    const auto retention = platform::PixelStore::shared().retainUpTo(bandRetention);
    auto buffer = platform::ImageBuffer::make(int(*width), int(*height), platform::PixelDepth::eight,
                                              platform::ImageBuffer::Initial::uninitialised);
    if (!buffer) throw RenderError::contextCreationFailed(size);
    for (std::int64_t y = 0; y < *height; y += rows) {
        const double top = std::min(double(y + rows), size.height);
        const Rect rect(0, double(y), size.width, top - double(y));
        auto band = sharedFilterContext().render(bandImage(rect), rect);
        if (!band || band->width() != *width) throw RenderError::contextCreationFailed(size);
        // The band's top row is the row of largest y; bitmaps keep rows top first.
        const int firstRow = int(*height - y - band->height());
        if (firstRow < 0) throw RenderError::contextCreationFailed(size);
        for (int r = 0; r < band->height(); ++r) {
            std::memcpy(buffer->row(firstRow + r), band->row(r), std::size_t(*width) * 4);
        }
    }
    return std::move(*buffer).freeze();
}

// The part of the flat image that a rectangle of the warped image samples: the rectangle's
// corners mapped back (a projective map carries the part onto a quadrilateral that those
// corners bound) and grown by the bilinear reach. The whole extent where a corner has no
// inverse.
Rect flatNeed(const Rect& warped, const PerspectiveProjection& projection, const Rect& extent) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const platform::Point corner : {warped.origin, platform::Point{warped.maxX(), warped.minY()},
                                         platform::Point{warped.minX(), warped.maxY()},
                                         platform::Point{warped.maxX(), warped.maxY()}}) {
        const auto flat = projection.unitPoint(corner, extent.size);
        if (!flat || !std::isfinite(flat->x) || !std::isfinite(flat->y)) return extent;
        minX = std::min(minX, flat->x), maxX = std::max(maxX, flat->x);
        minY = std::min(minY, flat->y), maxY = std::max(maxY, flat->y);
    }
    // A few pixels more, for the bilinear neighbours and the rounding of the warp's stepping,
    // and up to two pixels beyond the extent: the warp's antialiased fringe samples there.
    const double left = std::max(std::floor(minX) - 4, -2.0), bottom = std::max(std::floor(minY) - 4, -2.0);
    const double right = std::min(std::ceil(maxX) + 4, extent.width() + 2);
    const double top = std::min(std::ceil(maxY) + 4, extent.height() + 2);
    if (!(right > left) || !(top > bottom)) return Rect(extent.minX(), extent.minY(), 0, 0);
    return Rect(extent.minX() + left, extent.minY() + bottom, right - left, top - bottom);
}

// The flat image's extent and the two pixels beyond it on every side, where the warp's
// antialiased fringe samples.
Rect fringed(const Rect& extent) {
    return Rect(extent.minX() - 2, extent.minY() - 2, extent.width() + 4, extent.height() + 4);
}

// The warp of the whole flat image, restricted to what `warped` needs: only the part of the
// flat image that `warped` maps back to is evaluated, but every band warps the same fringed
// rectangle onto the same corners, so each pixel comes out as one band would give it.
FilterImage warpedPart(const FlatShot& flat, const PerspectiveProjection& projection,
                       const Rect& whole, const Rect& warped) {
    const Rect extent = flat.extent;
    const Rect part = flatNeed(warped, projection, extent);
    if (part.isEmpty()) return FilterImage();
    const Rect source = fringed(extent);
    auto to = [&](double x, double y) {
        return projection.mapped({x - extent.minX(), y - extent.minY()}, extent.size);
    };
    // Laid on clear pixels, so the warp's input has the whole fringed rectangle whatever the
    // part; the warp reads only what its output needs, which the part holds.
    static const FilterImage clear = FilterImage::fromColor(0, 0, 0, 0);
    return flat.part(part)
        .placed()
        .composited(clear)
        .cropped(source)
        .perspectiveTransformed(to(source.minX(), source.maxY()), to(source.maxX(), source.maxY()),
                                to(source.maxX(), source.minY()), to(source.minX(), source.minY()))
        .cropped(whole);
}

// A tilted layer rendered band by band, each band warping only the part of the flat image
// it needs. `toWarped` gives the rectangle of the warped image a band samples and `finish`
// turns the warped part into the band's image.
Image renderTilted(const FlatShot& flat, const PerspectiveProjection& projection, Size size,
                   double bandPixels, const std::function<Rect(const Rect&)>& toWarped,
                   const std::function<FilterImage(const FilterImage&)>& finish) {
    const Rect whole = warpPerspective(extentOnly(flat), projection).extent();
    return renderBands(size, bandPixels, [&](const Rect& band) {
        return finish(warpedPart(flat, projection, whole, toWarped(band)));
    });
}

// The tilted shot composed at twice the scale and resampled to the layer's size; nothing
// when that pass cannot be made, so the caller composes at the scale itself.
std::optional<Image> doubledPass(const Image& source, const BeautifySettings& clamped, double scale,
                                 std::optional<double> aspect, const RenderLayout& target,
                                 RenderCache* cache, const RenderCache::LayerKey& key, double bandPixels) {
    FlatShot flat;
    std::optional<PerspectiveProjection> projection;
    Rect extent;
    try {
        const double doubled = scale * 2;
        RenderLayout::validate(source.width(), source.height(), doubled);
        const RenderLayout layout(source, clamped, doubled, aspect);
        if (!layout.projection) return std::nullopt;
        std::optional<SurfaceSlot> slot;
        if (cache) slot.emplace(SurfaceSlot{*cache, key});
        flat = flatShot(source, layout, clamped.frame, slot);
        projection = layout.projection;
        extent = warpPerspective(extentOnly(flat), *projection).extent();
    } catch (const RenderError&) {
        return std::nullopt;
    }
    if (!(extent.width() > 0) || !(extent.height() > 0)) return std::nullopt;

    const Size size = target.shotRect.size;
    const double vertical = size.height / extent.height();
    const double aspectRatio = (size.width / extent.width()) / vertical;
    const double horizontal = size.width / extent.width();
    // The resampling reads three lobes of the kernel on either side, widened by the reduction.
    const double reach = 3 / std::min({horizontal, vertical, 1.0}) + 2;
    return renderTilted(
        flat, *projection, size, bandPixels,
        [&](const Rect& band) {
            return Rect(band.minX() / horizontal - reach, band.minY() / vertical - reach,
                        band.width() / horizontal + 2 * reach, band.height() / vertical + 2 * reach);
        },
        [&](const FilterImage& warped) { return warped.lanczosScaled(vertical, aspectRatio); });
}

}  // namespace

Image renderLayerRect(const FilterImage& image, Size size, double bandPixels) {
    return renderBands(size, bandPixels, [&](const Rect&) { return image; });
}

BeautifySettings surfaceSettings(const BeautifySettings& settings) {
    return RenderCache::neutralised(settings, RenderCache::Part::surface);
}

Image renderShotLayer(const Image& source, const BeautifySettings& settings, double scale,
                      std::optional<double> aspect, RenderCache* cache, double bandPixels) {
    RenderLayout::validate(source.width(), source.height(), scale);
    const BeautifySettings clamped = settings.clamped();
    const RenderLayout layout(source, clamped, scale, aspect);

    RenderCache::LayerKey key{source, surfaceSettings(clamped), scale, 1, aspect};

    if (!clamped.tilt.isFlat()) {
        RenderCache::LayerKey doubledKey = key;
        doubledKey.detail = 2;
        if (auto layer = doubledPass(source, clamped, scale, aspect, layout, cache, doubledKey, bandPixels)) {
            return std::move(*layer);
        }
    }

    std::optional<SurfaceSlot> slot;
    if (cache) slot.emplace(SurfaceSlot{*cache, std::move(key)});
    const FlatShot flat = flatShot(source, layout, clamped.frame, slot);
    if (!layout.projection) {
        return renderBands(layout.sourcePixelSize, bandPixels, [&](const Rect& band) { return flat.part(band).placed(); });
    }
    const PerspectiveProjection& projection = *layout.projection;
    if (warpPerspective(extentOnly(flat), projection).extent().isEmpty()) throw RenderError::perspectiveUnavailable();
    return renderTilted(
        flat, projection, projection.size, bandPixels,
        [](const Rect& band) { return Rect(band.minX() - 1, band.minY() - 1, band.width() + 2, band.height() + 2); },
        [](const FilterImage& warped) { return warped; });
}

FilterImage composeFlat(const Image& source, const RenderLayout& layout, FrameStyle frame,
                        const std::optional<SurfaceSlot>& slot) {
    const Image surface = shotSurface(source, layout, frame, slot);
    const FilterImage whole = FilterImage::fromImage(surface);
    return flatStages(layout, surface.width(), surface.height()).over(whole, whole.extent());
}

FilterImage composeShot(const Image& source, const RenderLayout& layout, FrameStyle frame,
                        const std::optional<SurfaceSlot>& slot) {
    const FilterImage flat = composeFlat(source, layout, frame, slot);
    return layout.projection ? warpPerspective(flat, *layout.projection) : flat;
}

Image framedShot(const Image& source, const RenderLayout& layout, FrameStyle frame) {
    // Kept whether or not the render uses the cache: the chrome is the costliest bitmap and
    // every render of the same shot at the same size draws the same one.
    RenderCache& cache = RenderCache::shared();
    RenderCache::ShotKey key = framedShotKey(source, layout, frame);
    if (auto hit = cache.shot(key)) return std::move(*hit);
    Image fitted = fittedTo(framedChrome(source, layout, frame), key.size);
    cache.storeShot(std::move(key), fitted);
    return fitted;
}

FilterImage warpPerspective(const FilterImage& image, const PerspectiveProjection& projection) {
    const FilterImage warped = image.perspectiveTransformed(projection.topLeft, projection.topRight,
                                                            projection.bottomRight, projection.bottomLeft);
    if (warped.extent().isEmpty()) throw RenderError::perspectiveUnavailable();
    return warped.cropped(Rect(0, 0, projection.size.width, projection.size.height));
}

}  // namespace pelmora
