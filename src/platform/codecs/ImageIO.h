#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/image/Image.h"
#include "platform/codecs/ImageIOError.h"

namespace pelmora::platform {

enum class ImageFormat { png, jpeg, heif, tiff, gif, bmp, webp };

// The sizes every incoming image must have: each side 1 to 16,384 pixels and at most
// 120,000,000 pixels in all.
struct ImageSizeLimits {
    static constexpr std::int64_t maximumSide = 16384;
    static constexpr std::int64_t maximumPixels = 120'000'000;

    static bool allow(std::int64_t width, std::int64_t height) {
        return width >= 1 && height >= 1 && width <= maximumSide && height <= maximumSide &&
               width * height <= maximumPixels;
    }
};

// What a file's header says, read without decoding any pixel. The size is the stored one,
// before any orientation is applied, and may lie outside the limits. For an animation it is
// the canvas the frames are drawn on.
struct ImageProperties {
    ImageFormat format = ImageFormat::png;
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool withinLimits() const { return ImageSizeLimits::allow(width, height); }
    // Over the limits by a size that was read: a side of 0 or less says the header told
    // nothing, not that the image is large.
    bool statesTooLarge() const { return width > 0 && height > 0 && !withinLimits(); }
    bool operator==(const ImageProperties&) const = default;
};

// Reading and writing image files: PNG, JPEG, TIFF, HEIF, GIF, BMP and WebP in; PNG and
// JPEG out. Every function is synchronous, keeps no state and may run on any thread.
// Failures throw ImageIOError. Decoded images are premultiplied sRGB (an embedded ICC
// profile is honoured), upright (the file's orientation applied), and never larger than the
// limits: the size is checked before any pixel memory is taken. Of an animation (GIF,
// WebP) the first frame is decoded, drawn on a transparent canvas of the animation's size;
// a GIF's canvas is its logical screen widened to hold that frame, which properties report.
class ImageIO {
public:
    static constexpr double outputJPEGQuality = 0.92;

    static ImageProperties properties(const std::filesystem::path& file);
    static ImageProperties properties(std::span<const std::uint8_t> data);

    // 8 bits per component; with `maximumDepth` sixteen a source deeper than 8 bits keeps
    // 16 bits, while an 8-bit source stays 8-bit.
    static Image decode(const std::filesystem::path& file,
                        PixelDepth maximumDepth = PixelDepth::eight);
    static Image decode(std::span<const std::uint8_t> data,
                        PixelDepth maximumDepth = PixelDepth::eight);

    // The image made from the full picture and scaled down, keeping its aspect ratio, so
    // that its longer side is at most `maximumPixelSize` (never enlarged); 8-bit, upright.
    // JPEG decodes at a reduced scale where that still gives enough pixels.
    static Image thumbnail(const std::filesystem::path& file, int maximumPixelSize);
    static Image thumbnail(std::span<const std::uint8_t> data, int maximumPixelSize);

    // An 8-bit sRGB PNG, alpha kept (RGB when every pixel is opaque).
    static std::vector<std::uint8_t> encodePNG(const Image& image);
    // A baseline JPEG of `quality` in 0...1, transparent parts flattened onto white.
    static std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);
};

}  // namespace pelmora::platform
