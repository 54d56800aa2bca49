#pragma once

// The codecs behind ImageIO: one reader per format and the two encoders. Internal to the
// platform layer; everything outside goes through ImageIO.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include "platform/image/Image.h"
#include "platform/codecs/ImageIO.h"

namespace pelmora::platform::codec {

using Bytes = std::span<const std::uint8_t>;

struct DecodeRequest {
    PixelDepth maximumDepth = PixelDepth::eight;
    // For a thumbnail, the longer side it will be scaled to; a reader may decode at a
    // reduced scale whose longer side is still at least this. 0 means full size.
    int thumbnailSide = 0;
};

// Pixels as a reader produced them, before colour conversion and orientation.
struct DecodedPixels {
    // Format_RGBA8888, RGBA8888_Premultiplied, RGBA64 or RGBA64_Premultiplied.
    QImage image;
    // The colour space of the pixels; invalid means sRGB (no or an unusable profile).
    QColorSpace colorSpace;
    // The EXIF orientation, 1 (upright) to 8.
    int orientation = 1;
};

[[noreturn]] void fail(ImageIOError::Kind kind, const std::string& message);

// A bitmap for a reader to fill: refuses sizes outside the limits before taking memory.
QImage allocatePixels(std::int64_t width, std::int64_t height, QImage::Format format);
void requireWithinLimits(std::int64_t width, std::int64_t height);

// The colour space an embedded ICC profile describes; invalid when Qt cannot use it.
QColorSpace colorSpaceFromICC(const QByteArray& profile);

// The orientation in EXIF data (a TIFF structure starting at its byte-order mark); 1 when
// absent or unreadable.
int exifOrientation(Bytes tiffStructure);

ImageProperties pngProperties(Bytes data);
DecodedPixels decodePNG(Bytes data, const DecodeRequest& request);

ImageProperties jpegProperties(Bytes data);
DecodedPixels decodeJPEG(Bytes data, const DecodeRequest& request);

ImageProperties tiffProperties(Bytes data);
DecodedPixels decodeTIFF(Bytes data, const DecodeRequest& request);

ImageProperties heifProperties(Bytes data);
DecodedPixels decodeHEIF(Bytes data, const DecodeRequest& request);

ImageProperties gifProperties(Bytes data);
DecodedPixels decodeGIF(Bytes data);

ImageProperties bmpProperties(Bytes data);
DecodedPixels decodeBMP(Bytes data);

ImageProperties webpProperties(Bytes data);
DecodedPixels decodeWebP(Bytes data);

std::vector<std::uint8_t> encodePNG(const Image& image);
std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);

}  // namespace pelmora::platform::codec
