/*
 * Renders a screenshot for a preset and encodes it as PNG or JPEG. Ratio presets go straight to
 * renderBeautified at their scale. Platform and custom sizes render at the scale that brings the
 * aspect-grown canvas to the target width, then are centred on the backdrop. Readme renders to
 * readmeOutputWidth and is widened with backdrop. JPEG output is made eight-bit and composited
 * over white when any alpha is below 255, and encoder and allocation failures leave as
 * RenderError.
 */
#include "export/OutputRender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

#include "platform/codecs/ImageIO.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Rounding.h"
#include "platform/tasks/RenderPool.h"
#include "render/BackdropDrawing.h"
#include "render/RenderBeautified.h"
#include "render/RenderError.h"
#include "render/RenderLayout.h"

namespace pelmora {

using platform::GraphicsContext;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// Rows per chunk when pixel passes are split across the render pool.
constexpr int rowGrain = 64;

// Zero, negative, NaN and infinite scales fall back to 1, so a malformed ratio preset renders at
// the screenshot's own size.
double usableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

bool exceedsCanvasLimit(Size canvas) {
    return canvas.width > RenderLayout::canvasLimit || canvas.height > RenderLayout::canvasLimit;
}

// The exact size a fixed output asks for, when it is one that can be made.
void checkFixedTarget(Size target) {
    // Checked first, so a target over largestFixedOutputSide reports as too large even when it is
    // also fractional.
    if (target.width > largestFixedOutputSide || target.height > largestFixedOutputSide) {
        throw RenderError::canvasTooLarge(target);
    }
    // A side is whole when rounding leaves it unchanged; a width of 1200.5 fails and is reported
    // as a context failure, not as too large. The !(… >= 1) form also fails NaN sides.
    const bool whole = target.width == platform::roundHalfAway(target.width) &&
                       target.height == platform::roundHalfAway(target.height);
    if (!whole || !(target.width >= 1) || !(target.height >= 1)) {
        throw RenderError::contextCreationFailed(target);
    }
}

// A context of width × height pixels with high interpolation, or contextCreationFailed
// naming `reported`.
GraphicsContext makeBitmap(double width, double height, Size reported) {
    // Sides below 1 are raised to 1 before counting, so a degenerate size asks for a one-pixel
    // bitmap; an empty count or a side past canvasLimit throws.
    const auto w = platform::pixelCount(std::max(width, 1.0));
    const auto h = platform::pixelCount(std::max(height, 1.0));
    if (!w || !h || *w > RenderLayout::canvasLimit || *h > RenderLayout::canvasLimit) {
        throw RenderError::contextCreationFailed(reported);
    }
    std::optional<GraphicsContext> context;
    // An allocation failure is caught so that it leaves as contextCreationFailed rather than as
    // bad_alloc.
    try {
        context = GraphicsContext::make(int(*w), int(*h));
    } catch (const std::bad_alloc&) {
    }
    if (!context) throw RenderError::contextCreationFailed(reported);
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    return std::move(*context);
}

Image renderFixed(const Image& source, const BeautifySettings& settings, Size target) {
    // The natural canvas at scale 1 is grown to the target's aspect before scaling, so the scale
    // is measured against the grown width.
    const Size natural = RenderLayout::naturalCanvas(source.size(), settings, 1);
    checkFixedTarget(target);
    const double aspect = target.width / target.height;
    const Size grown = RenderLayout::fitAspect(natural, aspect);
    if (exceedsCanvasLimit(grown)) throw RenderError::canvasTooLarge(grown);
    // For example, a grown canvas 2400 wide and a 1200-wide target give scale 0.5; the max keeps a
    // zero width from dividing.
    const double scale = target.width / std::max(grown.width, 1.0);
    // The intermediate render lives only until it is fitted.
    return fitOnBackdrop(renderBeautified(source, settings, scale, aspect, false),
                         settings.clamped().background, target.width, target.height);
}

Image renderReadme(const Image& source, const BeautifySettings& settings) {
    const Size natural = RenderLayout::naturalCanvas(source.size(), settings, 1);
    if (exceedsCanvasLimit(natural)) throw RenderError::canvasTooLarge(natural);
    // The scale brings the natural width onto readmeOutputWidth; widenOnBackdrop then makes the
    // width exact.
    const double scale = readmeOutputWidth / std::max(natural.width, 1.0);
    return widenOnBackdrop(renderBeautified(source, settings, scale, std::nullopt, false),
                           int(readmeOutputWidth), settings.clamped().background);
}

bool isOpaque(const Image& image) {
    std::atomic<bool> opaque{true};
    const int width = image.width();
    // Rows are checked in chunks of rowGrain across the pool; the shared flag lets every chunk
    // stop once any row has an alpha below 255.
    platform::RenderPool::shared().parallelFor(image.height(), rowGrain, [&](int begin, int end) {
        for (int y = begin; y < end && opaque.load(std::memory_order_relaxed); ++y) {
            const std::uint8_t* row = image.row(y);
            unsigned all = 255;
            // The AND of the alpha bytes (offset 3 of each 4-byte pixel) stays 255 only if every
            // alpha in the row is 255.
            for (int x = 0; x < width; ++x) all &= row[4 * x + 3];
            if (all != 255) opaque.store(false, std::memory_order_relaxed);
        }
    });
    return opaque.load();
}

}  // namespace

Image renderForOutput(const Image& source, const BeautifySettings& settings,
                      const ExportPreset& preset) {
    // Ratio presets skip the fixed-size path; automatic gives no aspect, so the canvas keeps the
    // screenshot's shape.
    if (const auto* ratio = preset.asRatio()) {
        return renderBeautified(source, settings, usableScale(ratio->scale), aspect(ratio->ratio),
                                false);
    }
    if (const auto* p = preset.asPlatform(); p && p->platform == ExportPlatform::readme) {
        return renderReadme(source, settings);
    }
    // Only non-readme platforms and custom presets reach here, and both have a fixed size, so the
    // dereference has a value.
    return renderFixed(source, settings, *preset.fixedSize());
}

Image fitOnBackdrop(const Image& image, const Background& backdrop, double width, double height) {
    const Size size{width, height};
    GraphicsContext bitmap = makeBitmap(width, height, size);
    drawBackdrop(backdrop, bitmap, Size{double(bitmap.width()), double(bitmap.height())});
    if (!image.isNull()) {
        // Scales the image to fit inside both sides and centres it: 2000×1000 into 1200×630 gives
        // k = min(0.6, 0.63) = 0.6, so a 1200×600 image is placed 15 pixels from the top.
        const double k = std::min(width / image.width(), height / image.height());
        const double drawnWidth = image.width() * k;
        const double drawnHeight = image.height() * k;
        bitmap.drawImage(image, Rect{(width - drawnWidth) / 2, (height - drawnHeight) / 2,
                                     drawnWidth, drawnHeight});
    }
    return std::move(bitmap).takeImage();
}

Image widenOnBackdrop(const Image& image, int width, const Background& backdrop) {
    // An image already at the width is returned as it is, with no backdrop drawn.
    if (image.width() == width) return image;
    const Size size{double(width), double(image.height())};
    GraphicsContext bitmap = makeBitmap(size.width, size.height, size);
    drawBackdrop(backdrop, bitmap, Size{double(bitmap.width()), double(bitmap.height())});
    bitmap.drawImage(image, Rect{0, 0, double(image.width()), double(image.height())});
    return std::move(bitmap).takeImage();
}

Image flattenedForJPEG(const Image& image) {
    if (image.isNull()) return image;   // nothing to flatten; the encoder refuses it
    std::optional<Image> eightBit = image.toEightBit();
    if (!eightBit) throw RenderError::contextCreationFailed(image.size());
    // An opaque image needs no compositing and is returned as its eight-bit copy.
    if (isOpaque(*eightBit)) return *eightBit;
    std::optional<platform::ImageBuffer> buffer;
    try {
        buffer = platform::ImageBuffer::make(image.width(), image.height(), platform::PixelDepth::eight,
                                             platform::ImageBuffer::Initial::uninitialised);
    } catch (const std::bad_alloc&) {
    }
    if (!buffer) throw RenderError::contextCreationFailed(image.size());
    const Image& from = *eightBit;
    const int width = image.width();
    // Premultiplied colour over opaque white is the colour plus the white that shows
    // through, c + (255 − a): exact in whole numbers, so no rounding creeps in.
    platform::RenderPool::shared().parallelFor(image.height(), rowGrain, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* in = from.row(y);
            std::uint8_t* out = buffer->row(y);
            for (int x = 0; x < 4 * width; x += 4) {
                // For example, a premultiplied pixel (100, 50, 0, 128) gives white 127 and becomes
                // (227, 177, 127, 255); premultiplied colour never exceeds its alpha, so each sum
                // stays within 255.
                const std::uint8_t white = std::uint8_t(255 - in[x + 3]);
                out[x + 0] = std::uint8_t(in[x + 0] + white);
                out[x + 1] = std::uint8_t(in[x + 1] + white);
                out[x + 2] = std::uint8_t(in[x + 2] + white);
                out[x + 3] = 255;
            }
        }
    });
    return std::move(*buffer).freeze();
}

std::vector<std::uint8_t> encodeOutput(Image image, ExportFormat format) {
    try {
        if (format == ExportFormat::jpeg) {
            // JPEG has no alpha channel, so transparency is flattened onto white before encoding.
            image = flattenedForJPEG(image);
            return platform::ImageIO::encodeJPEG(image, platform::ImageIO::outputJPEGQuality);
        }
        return platform::ImageIO::encodePNG(image);
    } catch (const platform::ImageIOError&) {
        throw RenderError::unreadableImage();
    } catch (const std::bad_alloc&) {
        throw RenderError::unreadableImage();
    }
}

}  // namespace pelmora
