#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>

#include "platform/geometry/Size.h"

namespace pelmora::platform {

// Bits per colour component of a bitmap.
enum class PixelDepth { eight, sixteen };

// One premultiplied RGBA pixel with 8 bits per component.
struct Pixel8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel8&) const = default;
};

// An immutable, shared bitmap: premultiplied RGBA in sRGB, 8 bits per component (every
// render bitmap) or 16 (a deep decoded source). Copies share the pixels; rows are stored
// top row first. Two Images are the same object when one was copied from the other, which
// is what cache keys compare: an equal-looking image made separately is a different object.
class Image {
public:
    Image() = default;

    // Converts any QImage to the premultiplied layout of `depth` (8 bits unless asked),
    // honouring its colour space. Nothing when the image is null or memory runs out.
    static std::optional<Image> fromQImage(const QImage& image,
                                           PixelDepth depth = PixelDepth::eight);

    bool isNull() const { return !storage_; }
    int width() const { return storage_ ? storage_->width() : 0; }
    int height() const { return storage_ ? storage_->height() : 0; }
    Size size() const { return {double(width()), double(height())}; }
    PixelDepth depth() const;
    std::int64_t bytesPerLine() const { return storage_ ? storage_->bytesPerLine() : 0; }

    // Row y counted from the top; valid while any copy of this Image lives.
    const std::uint8_t* row(int y) const { return storage_->constScanLine(y); }

    // The pixel at column x of row y (from the top), reduced to 8 bits when deeper.
    Pixel8 pixel(int x, int y) const;

    // The whole-pixel rectangle at (x, y) from the top-left, sharing these pixels rather
    // than copying them; the pixels live while the region or any copy of this Image does.
    // Nothing when the rectangle is empty or not inside the image.
    std::optional<Image> region(int x, int y, int width, int height) const;

    // This image with 8 bits per component (itself when it already has them).
    std::optional<Image> toEightBit() const;

    const QImage& qImage() const;

    bool isSameObject(const Image& other) const { return storage_ == other.storage_; }
    // A value that identifies the pixels while this Image (or a copy) lives.
    const void* identity() const { return storage_.get(); }

private:
    friend class ImageBuffer;
    explicit Image(std::shared_ptr<const QImage> storage) : storage_(std::move(storage)) {}

    std::shared_ptr<const QImage> storage_;
};

// A bitmap being made: writable by one owner, then frozen into an Image.
class ImageBuffer {
public:
    enum class Initial { transparent, uninitialised };

    // Nothing when a side is not positive or the memory cannot be had.
    static std::optional<ImageBuffer> make(int width, int height,
                                           PixelDepth depth = PixelDepth::eight,
                                           Initial initial = Initial::transparent);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    std::int64_t bytesPerLine() const { return image_.bytesPerLine(); }
    std::uint8_t* row(int y) { return image_.scanLine(y); }
    const std::uint8_t* row(int y) const { return image_.constScanLine(y); }

    // The backing QImage, for drawing into with QPainter.
    QImage& qImage() { return image_; }

    Image freeze() &&;

private:
    explicit ImageBuffer(QImage image) : image_(std::move(image)) {}
    QImage image_;
};

}  // namespace pelmora::platform
