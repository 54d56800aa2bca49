/*
 * Wraps QImages as shared, immutable bitmaps in premultiplied RGBA tagged sRGB, at 8 or 16 bits
 * per component. fromQImage brings any QImage into that form, and toEightBit goes back through it.
 * region builds a view over the parent's rows instead of copying them. ImageBuffer takes its
 * writable QImage from the pixel store, clears it on the render pool when asked, and freeze moves
 * that QImage into an Image without copying pixels.
 */
#include "platform/image/Image.h"

#include <cstring>

#include "platform/image/ColorSpace.h"
#include "platform/image/PixelStore.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform {

namespace {

// Both layouts are premultiplied RGBA in byte order: 4 bytes per pixel at eight bits, 8 bytes per
// pixel at sixteen.
QImage::Format formatFor(PixelDepth depth) {
    return depth == PixelDepth::eight ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA64_Premultiplied;
}

}  // namespace

std::optional<Image> Image::fromQImage(const QImage& image, PixelDepth depth) {
    if (image.isNull()) return std::nullopt;
    QImage converted = image;
    const QColorSpace& srgb = sRGBColorSpace();
    // An image with no valid colour space is taken to be sRGB already and is only tagged. Any
    // other space is converted first.
    if (converted.colorSpace().isValid() && converted.colorSpace() != srgb) {
        // Colour conversion needs a non-premultiplied or float format for accuracy.
        converted = converted.convertToFormat(QImage::Format_RGBA64);
        if (converted.isNull()) return std::nullopt;
        converted.convertToColorSpace(srgb);
    }
    // For an sRGB source this is the only conversion.
    converted = converted.convertToFormat(formatFor(depth));
    if (converted.isNull()) return std::nullopt;
    converted.setColorSpace(srgb);
    return Image(std::make_shared<const QImage>(std::move(converted)));
}

// Only the 16-bit premultiplied layout counts as deep, and a null image reports eight.
PixelDepth Image::depth() const {
    return storage_ && storage_->format() == QImage::Format_RGBA64_Premultiplied
               ? PixelDepth::sixteen
               : PixelDepth::eight;
}

Pixel8 Image::pixel(int x, int y) const {
    // x and y must lie inside the image, because nothing is checked here.
    const std::uint8_t* line = row(y);
    if (depth() == PixelDepth::eight) {
        const std::uint8_t* p = line + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    std::uint16_t c[4];
    std::memcpy(c, line + 8 * x, sizeof c);
    // Rounds to the nearest value. For example, 65535 gives 255, 32896 gives
    // (32896·255+32767)/65535 = 128, and 128 gives 0.
    auto reduce = [](std::uint16_t v) { return std::uint8_t((v * 255u + 32767u) / 65535u); };
    return {reduce(c[0]), reduce(c[1]), reduce(c[2]), reduce(c[3])};
}

std::optional<Image> Image::toEightBit() const {
    if (isNull()) return std::nullopt;
    // Returns a copy that shares the same pixels, so isSameObject holds between the two.
    if (depth() == PixelDepth::eight) return *this;
    return fromQImage(*storage_, PixelDepth::eight);
}

std::optional<Image> Image::region(int x, int y, int width, int height) const {
    // The limits are written as width > this->width() − x so that no int sum can overflow. For
    // example, x = 10 in a 100-pixel-wide image allows widths up to 90.
    if (!storage_ || x < 0 || y < 0 || width < 1 || height < 1 || width > this->width() - x ||
        height > this->height() - y) {
        return std::nullopt;
    }
    // The full rectangle returns this image itself, which keeps its identity for cache keys.
    if (x == 0 && y == 0 && width == this->width() && height == this->height()) return *this;
    const int bytesPerPixel = depth() == PixelDepth::eight ? 4 : 8;
    // 64-bit products keep the byte offset from overflowing int on large images.
    const uchar* start = storage_->constBits() + std::int64_t(y) * storage_->bytesPerLine() +
                         std::int64_t(x) * bytesPerPixel;
    // A heap copy of the shared pointer travels with the view as its cleanup data, so the parent's
    // pixels live as long as any copy of the view.
    auto* keeper = new std::shared_ptr<const QImage>(storage_);
    QImage view(start, width, height, storage_->bytesPerLine(), storage_->format(),
                [](void* info) { delete static_cast<std::shared_ptr<const QImage>*>(info); },
                keeper);
    if (view.isNull()) {
        // The view was refused, so the keeper is freed here and the parent's pixels are not held.
        delete keeper;
        return std::nullopt;
    }
    // The view keeps the parent's colour-space tag directly and does not pass through fromQImage.
    view.setColorSpace(storage_->colorSpace());
    return Image(std::make_shared<const QImage>(std::move(view)));
}

const QImage& Image::qImage() const {
    // A null Image still returns a reference, to this one shared null QImage.
    static const QImage null;
    return storage_ ? *storage_ : null;
}

std::optional<ImageBuffer> ImageBuffer::make(int width, int height, PixelDepth depth,
                                             Initial initial) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t bytesPerPixel = depth == PixelDepth::eight ? 4 : 8;
    // Rows are 4 or 8 bytes per pixel, so they need no 32-bit padding and this matches the store's
    // stride. For example, 100 pixels at sixteen bits gives 800 bytes.
    const std::size_t bytesPerLine = bytesPerPixel * std::size_t(width);
    // The QImage owns its block, which goes back to the store with its last copy; rows too
    // long for QImage's int give a null image.
    QImage image = PixelStore::newQImage(width, height, formatFor(depth));
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(sRGBColorSpace());
    if (initial == Initial::transparent) {
        std::uint8_t* base = image.bits();
        // Each slice of rows is cleared as one contiguous byte range, which only works because
        // rows carry no padding.
        RenderPool::shared().parallelFor(height, 64, [&](int begin, int end) {
            std::memset(base + std::size_t(begin) * bytesPerLine, 0,
                        std::size_t(end - begin) * bytesPerLine);
        });
    }
    return ImageBuffer(std::move(image));
}

// Callable only on an rvalue, so the buffer gives up its QImage to the shared storage.
Image ImageBuffer::freeze() && {
    return Image(std::make_shared<const QImage>(std::move(image_)));
}

}  // namespace pelmora::platform
