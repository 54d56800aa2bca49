// WebP reading with libwebp: lossy, lossless and alpha through the still-image decoder,
// written straight into our bitmap; an animation's first frame through the animation
// decoder, which draws it on a transparent canvas. The size comes from the headers first.
#include <cstring>
#include <memory>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/image/ColorSpace.h"
#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// Maps libwebp's status to an error kind. The function is [[noreturn]], so each case ends in fail
// and needs no break.
[[noreturn]] void failWith(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: fail(Kind::outOfMemory, "Not enough memory to read the WebP image.");
        case VP8_STATUS_UNSUPPORTED_FEATURE: fail(Kind::unsupported, "The WebP image uses a feature that cannot be read.");
        case VP8_STATUS_NOT_ENOUGH_DATA: fail(Kind::corrupt, "The WebP data is truncated.");
        default: fail(Kind::corrupt, "The WebP data is damaged.");
    }
}

// Reads only the headers: size, alpha and whether the image is animated. Any status other than OK
// fails.
WebPBitstreamFeatures featuresOf(Bytes data) {
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
    if (status != VP8_STATUS_OK) failWith(status);
    return features;
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimationDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The colour space of an embedded ICC profile; invalid (sRGB) without one or when the file
// is not whole enough to be taken apart.
QColorSpace profileOf(Bytes data) {
    const WebPData whole{data.data(), data.size()};
    // The demuxer needs the whole container, and a damaged one gives null. The format flags are
    // checked first, so files without a profile skip the chunk lookup.
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return {};
    WebPChunkIterator chunk{};
    QColorSpace space;
    // Chunk indices start at 1, so this takes the first ICCP chunk. The iterator is released
    // whether or not one was found.
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        space = colorSpaceFromICC(QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)));
    }
    WebPDemuxReleaseChunkIterator(&chunk);
    return space;
}

// Straight alpha when colours must still be converted, so the conversion is exact.
bool convertsColours(const QColorSpace& space) { return space.isValid() && space != sRGBColorSpace(); }

void decodeStill(Bytes data, DecodedPixels& pixels, int width, int height) {
    const bool straight = convertsColours(pixels.colorSpace);
    // The bitmap's format matches the decoder's output mode: MODE_RGBA is straight alpha and
    // MODE_rgbA is premultiplied.
    pixels.image = allocatePixels(width, height, straight ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) fail(Kind::unsupported, "The WebP decoder cannot be used.");
    config.output.colorspace = straight ? MODE_RGBA : MODE_rgbA;
    // libwebp decodes straight into the bitmap. The stride is taken from bytesPerLine, so padded
    // image rows are written correctly.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.image.bits();
    config.output.u.RGBA.stride = int(pixels.image.bytesPerLine());
    config.output.u.RGBA.size = std::size_t(pixels.image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) failWith(status);
}

void decodeFirstFrame(Bytes data, DecodedPixels& pixels, int width, int height) {
    const bool straight = convertsColours(pixels.colorSpace);
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) fail(Kind::unsupported, "The WebP decoder cannot be used.");
    options.color_mode = straight ? MODE_RGBA : MODE_rgbA;
    options.use_threads = 0;
    const WebPData whole{data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, AnimationDeleter> decoder(WebPAnimDecoderNew(&whole, &options));
    if (!decoder) fail(Kind::corrupt, "The WebP animation is damaged or truncated.");
    WebPAnimInfo info{};
    // The canvas must match the header size, or its rows would not fit the bitmap allocated for
    // that size.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != width ||
        int(info.canvas_height) != height)
        fail(Kind::corrupt, "The WebP animation is damaged.");
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        fail(Kind::corrupt, "The WebP animation's first frame is damaged.");
    // The canvas belongs to the decoder and is freed with it at the end of this function, so it is
    // copied first. Its rows are exactly width × 4 bytes, while the image's rows may be padded,
    // hence the copy row by row.
    pixels.image = allocatePixels(width, height, straight ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(pixels.image.scanLine(y), canvas + std::size_t(y) * rowBytes, rowBytes);
}

}  // namespace

ImageProperties webpProperties(Bytes data) {
    const WebPBitstreamFeatures features = featuresOf(data);
    return {ImageFormat::webp, features.width, features.height};
}

DecodedPixels decodeWebP(Bytes data) {
    const WebPBitstreamFeatures features = featuresOf(data);
    // The size limits are checked before any decoding or allocation.
    requireWithinLimits(features.width, features.height);
    DecodedPixels pixels;
    // The profile is read first, because whether a decode produces straight or premultiplied alpha
    // depends on it.
    pixels.colorSpace = profileOf(data);
    if (features.has_animation) decodeFirstFrame(data, pixels, features.width, features.height);
    else decodeStill(data, pixels, features.width, features.height);
    return pixels;
}

}  // namespace pelmora::platform::codec
