#include "render/ShotLayer.h"

#include <limits>
#include <mutex>
#include <utility>

#include "platform/GraphicsContext.h"
#include "platform/Rect.h"
#include "platform/Rounding.h"
#include "render/EdgeRim.h"
#include "render/FocusEffect.h"
#include "render/FrameGeometry.h"
#include "render/FrameRenderer.h"
#include "render/InsetBorder.h"
#include "render/LightAndSheen.h"
#include "render/RenderError.h"
#include "render/RenderFoundations.h"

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

bool isFlat(const TiltSettings& tilt) { return tilt.pan == 0 && tilt.tilt == 0 && tilt.roll == 0; }

Image renderRect(const FilterImage& image, Size size) {
    auto bitmap = sharedFilterContext().render(image, Rect(0, 0, size.width, size.height));
    if (!bitmap) throw RenderError::contextCreationFailed(size);
    return std::move(*bitmap);
}

// The framed image at the target size: drawn stretched into a new bitmap, or taken as it is
// when it already has that size, which the stretch would copy unchanged.
Image fittedTo(const Image& framed, Size target) {
    const auto width = bitmapSide(target.width);
    const auto height = bitmapSide(target.height);
    if (!width || !height) throw RenderError::contextCreationFailed(target);
    if (framed.width() == *width && framed.height() == *height &&
        framed.depth() == platform::PixelDepth::eight) {
        return framed;
    }
    auto context = platform::GraphicsContext::make(*width, *height);
    if (!context) throw RenderError::contextCreationFailed(target);
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    context->drawImage(framed, Rect(0, 0, target.width, target.height));
    return std::move(*context).takeImage();
}

Image shotSurface(const Image& source, const RenderLayout& layout, FrameStyle frame,
                  const std::optional<SurfaceSlot>& slot) {
    if (slot) {
        std::optional<Image> hit;
        {
            std::lock_guard lock(slot->cache.lock);
            hit = slot->cache.surfaces.value(slot->key);
        }
        if (hit) return std::move(*hit);
    }
    const Image framed = framedShot(source, layout, frame);
    const Image bordered = drawInset(framed, layout);
    Image surface = drawEdge(bordered, layout);
    if (slot) {
        std::lock_guard lock(slot->cache.lock);
        slot->cache.surfaces.insert(surface, slot->key);
    }
    return surface;
}

// The light layer stretched over the surface and laid on it source-atop, so light falls only
// where the surface is opaque.
FilterImage lit(const FilterImage& base, const RenderLayout& layout, double width, double height) {
    const std::optional<Image> light = lightLayer(layout, width, height);
    if (!light || light->width() <= 0 || light->height() <= 0) return base;
    const FilterImage stretched = FilterImage::fromImage(*light)
                                      .clampedToExtent()
                                      .scaled(width / light->width(), height / light->height())
                                      .cropped(Rect(0, 0, width, height));
    return stretched.sourceAtop(base);
}

// The tilted shot composed at twice the scale and resampled to the layer's size; nothing
// when that pass cannot be made, so the caller composes at the scale itself.
std::optional<Image> doubledPass(const Image& source, const BeautifySettings& clamped, double scale,
                                 std::optional<double> aspect, const RenderLayout& target,
                                 RenderCache* cache, const RenderCache::LayerKey& key) {
    FilterImage composed;
    try {
        const double doubled = scale * 2;
        RenderLayout::validate(source.width(), source.height(), doubled);
        const RenderLayout layout(source, clamped, doubled, aspect);
        std::optional<SurfaceSlot> slot;
        if (cache) slot.emplace(SurfaceSlot{*cache, key});
        composed = composeShot(source, layout, clamped.frame, slot);
    } catch (const RenderError&) {
        return std::nullopt;
    }
    const Rect extent = composed.extent();
    if (!(extent.width() > 0) || !(extent.height() > 0)) return std::nullopt;

    const Size size = target.shotRect.size;
    const double vertical = size.height / extent.height();
    const double aspectRatio = (size.width / extent.width()) / vertical;
    return renderRect(composed.lanczosScaled(vertical, aspectRatio), size);
}

}  // namespace

BeautifySettings surfaceSettings(const BeautifySettings& settings) {
    BeautifySettings neutral = settings;
    neutral.padding = 0;
    neutral.shadow = ShadowSettings{0, 0, 0};
    neutral.background = Background::transparent();
    neutral.tilt = TiltSettings{0, 0, 0, 2.2};
    neutral.focus = FocusSettings{0, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle};
    neutral.light = LightSettings{0};
    neutral.grain = GrainSettings{0};
    neutral.glow = GlowSettings{0};
    neutral.sheen = SheenSettings{0};
    return neutral;
}

Image renderShotLayer(const Image& source, const BeautifySettings& settings, double scale,
                      std::optional<double> aspect, RenderCache* cache) {
    RenderLayout::validate(source.width(), source.height(), scale);
    const BeautifySettings clamped = settings.clamped();
    const RenderLayout layout(source, clamped, scale, aspect);

    RenderCache::LayerKey key{source, surfaceSettings(clamped), scale, 1, aspect};

    if (!isFlat(clamped.tilt)) {
        RenderCache::LayerKey doubledKey = key;
        doubledKey.detail = 2;
        if (auto layer = doubledPass(source, clamped, scale, aspect, layout, cache, doubledKey)) {
            return std::move(*layer);
        }
    }

    std::optional<SurfaceSlot> slot;
    if (cache) slot.emplace(SurfaceSlot{*cache, std::move(key)});
    const FilterImage composed = composeShot(source, layout, clamped.frame, slot);
    const Size area = layout.projection ? layout.projection->size : layout.sourcePixelSize;
    return renderRect(composed, area);
}

FilterImage composeShot(const Image& source, const RenderLayout& layout, FrameStyle frame,
                        const std::optional<SurfaceSlot>& slot) {
    const Image surface = shotSurface(source, layout, frame, slot);
    const double width = surface.width();
    const double height = surface.height();

    FilterImage image = lit(FilterImage::fromImage(surface), layout, width, height);
    image = applyFocus(image, layout);
    if (layout.projection) image = warpPerspective(image, *layout.projection);
    return image;
}

Image framedShot(const Image& source, const RenderLayout& layout, FrameStyle frame) {
    const Size target{layout.sourcePixelSize.width - 2 * layout.insetWidth,
                      layout.sourcePixelSize.height - 2 * layout.insetWidth};
    const FrameGeometry geometry = FrameRenderer::geometry(source.size(), frame);
    const double chromeScale =
        geometry.framedSize.width > 0 ? target.width / geometry.framedSize.width : 1;
    const double radius = std::max(layout.cornerRadius - layout.insetWidth, 0.0);
    const bool plain = frame == FrameStyle::none;

    // Kept whether or not the render uses the cache: the chrome is the costliest bitmap and
    // every render of the same shot at the same size draws the same one.
    RenderCache& cache = RenderCache::shared();
    RenderCache::ShotKey key{source, frame, target, plain ? 0 : radius, plain ? 0 : layout.edgeWidth};
    {
        std::lock_guard lock(cache.lock);
        if (auto hit = cache.shots.value(key)) return std::move(*hit);
    }

    const Image framed = FrameRenderer::framed(frame, source, chromeScale, radius, layout.edgeWidth);
    Image fitted = fittedTo(framed, target);
    {
        std::lock_guard lock(cache.lock);
        cache.shots.insert(fitted, std::move(key));
    }
    return fitted;
}

FilterImage warpPerspective(const FilterImage& image, const PerspectiveProjection& projection) {
    const FilterImage warped = image.perspectiveTransformed(projection.topLeft, projection.topRight,
                                                            projection.bottomRight, projection.bottomLeft);
    if (warped.extent().isEmpty()) throw RenderError::perspectiveUnavailable();
    return warped.cropped(Rect(0, 0, projection.size.width, projection.size.height));
}

}  // namespace pelmora
