#include "render/RenderBeautified.h"

#include <cstdint>
#include <new>
#include <utility>

#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Rounding.h"
#include "platform/tasks/RenderPool.h"
#include "render/BackdropDrawing.h"
#include "render/GlowDrawing.h"
#include "render/Grain.h"
#include "render/RenderError.h"
#include "render/RoundedRect.h"
#include "render/Shadows.h"
#include "render/ShotLayer.h"

namespace pelmora {

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// Curves of the outline become this many straight segments under the projection.
constexpr int outlineSegments = 8;

// A canvas of up to this many pixels (a preview's) is drawn while the shot layer is composed;
// a larger one (an export's) is made after it, so that it is not held through the layer's peak.
constexpr std::int64_t overlappedCanvasPixels = 8'000'000;

std::optional<int> canvasSide(double length) {
    const auto n = platform::pixelCount(length);
    if (!n || *n > int(RenderLayout::canvasLimit)) return std::nullopt;
    return int(*n);
}

// The canvas's pixel counts; contextCreationFailed when a side cannot be a bitmap.
std::pair<int, int> canvasPixels(Size size) {
    const auto width = canvasSide(size.width);
    const auto height = canvasSide(size.height);
    if (!width || !height) throw RenderError::contextCreationFailed(size);
    return {*width, *height};
}

platform::GraphicsContext makeCanvas(Size size) {
    const auto [width, height] = canvasPixels(size);
    auto canvas = platform::GraphicsContext::make(width, height);
    if (!canvas) throw RenderError::contextCreationFailed(size);
    canvas->setInterpolationQuality(platform::InterpolationQuality::high);
    return std::move(*canvas);
}

RenderCache::ShotLayer composeLayer(const Image& source, const BeautifySettings& clamped, double scale,
                                    std::optional<double> aspect, const RenderLayout& layout,
                                    RenderCache* cache) {
    Image image = renderShotLayer(source, clamped, scale, aspect, cache);
    return {std::move(image), shotLayerOutline(layout)};
}

Image drawCanvas(const Image& source, const BeautifySettings& clamped, double scale,
                 std::optional<double> aspect, bool useCache, const RenderLayout& layout) {
    // A canvas that can never be a bitmap fails before the costly layer is composed.
    const auto [width, height] = canvasPixels(layout.canvasSize);
    RenderCache* cache = useCache ? &RenderCache::shared() : nullptr;
    std::optional<RenderCache::ShotLayer> layer;
    std::optional<RenderCache::LayerKey> key;
    if (cache) {
        key = shotLayerKey(source, clamped, scale, aspect);
        layer = cache->layer(*key);
    }
    const platform::Path outline = layer ? layer->outline : shotLayerOutline(layout);

    // What lies under the shot needs only the layer's outline, not its pixels.
    std::optional<platform::GraphicsContext> canvas;
    auto drawUnderShot = [&] {
        canvas.emplace(makeCanvas(layout.canvasSize));
        drawBackdrop(clamped.background, *canvas, Size{double(width), double(height)});
        drawGlow(*canvas, layout.glow);
        drawShadows(layout.shadowCasts, outline, *canvas, layout, cache);
    };
    if (!layer) {
        auto composeShot = [&] {
            layer = composeLayer(source, clamped, scale, aspect, layout, cache);
            if (cache) cache->storeLayer(std::move(*key), *layer);
        };
        if (std::int64_t(width) * height <= overlappedCanvasPixels) {
            platform::RenderPool::shared().parallelFor(2, 1, [&](int begin, int end) {
                for (int part = begin; part < end; ++part) part == 0 ? composeShot() : drawUnderShot();
            });
        } else {
            composeShot();
        }
    }
    if (!canvas) drawUnderShot();
    {
        const platform::GraphicsStateGuard saved(*canvas);
        canvas->setBlendMode(platform::BlendMode::normal);
        canvas->drawImage(layer->image, layout.shotRect);
    }
    drawGrain(*canvas, layout);
    return std::move(*canvas).takeImage();
}

}  // namespace

RenderCache::LayerKey shotLayerKey(const Image& source, const BeautifySettings& clamped, double scale,
                                   std::optional<double> aspect) {
    return {source, RenderCache::neutralised(clamped, RenderCache::Part::shotLayer), scale, 1, aspect};
}

platform::Path shotLayerOutline(const RenderLayout& layout) {
    const RoundedRects outline = layout.shotOutline();
    const auto& projection = layout.projection;
    if (!projection || !(projection->size.width > 0) || !(projection->size.height > 0)) {
        return makePath(outline);
    }
    return projection->mappedPath(makePath(outline), layout.sourcePixelSize, outlineSegments);
}

Image renderBeautified(const Image& source, const BeautifySettings& settings, double scale,
                       std::optional<double> aspect, bool useCache) {
    const RenderLayout layout(source, settings, scale, aspect);
    const BeautifySettings clamped = settings.clamped();
    try {
        return drawCanvas(source, clamped, scale, aspect, useCache, layout);
    } catch (const std::bad_alloc&) {
        // Memory running out half way is a bitmap that could not be made.
        throw RenderError::contextCreationFailed(layout.canvasSize);
    }
}

}  // namespace pelmora
