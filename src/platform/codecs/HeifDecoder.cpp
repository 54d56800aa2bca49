// HEIF reading with libheif (HEVC through libde265). The primary image is decoded with its
// rotation and mirroring applied, as HEIF records orientation that way.
#include <cstring>
#include <memory>

#include <libheif/heif.h>

#include "platform/codecs/HeifStructure.h"
#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// Each deleter hands its libheif object to the matching release call, so a unique_ptr frees the
// object on every way out of the function that owns it.
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// The security-limit subcode is tested first and becomes tooLarge whatever the main code is.
// Unsupported file types and features map to unsupported, allocation failure maps to outOfMemory,
// and every other error maps to corrupt. A null message is replaced with empty text so the string
// concatenation never reads a null pointer.
[[noreturn]] void failWith(const heif_error& error, const char* what) {
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        fail(Kind::tooLarge, std::string("The HEIF image is larger than 16,384 pixels on a side (") +
                                 (error.message ? error.message : "") + ").");
    const Kind kind = error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature
                          ? Kind::unsupported
                      : error.code == heif_error_Memory_allocation_error ? Kind::outOfMemory
                                                                         : Kind::corrupt;
    fail(kind, std::string(what) + " (" + (error.message ? error.message : "") + ").");
}

// Members are destroyed in reverse order, so the handle is released before the context that owns
// it is freed; keep handle declared after context.
struct Primary {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

// With `limited`, libheif itself refuses images whose stated size is over the side limit
// (and every tile of a grid image); without, the header of an oversized image can still be
// read for its size. The Debian libheif has no other decoding limits.
Primary openPrimary(Bytes data, bool limited) {
    Primary p;
    p.context.reset(heif_context_alloc());
    if (!p.context) fail(Kind::outOfMemory, "Not enough memory to read the HEIF image.");
    if (limited) heif_context_set_maximum_image_size_limit(p.context.get(), int(ImageSizeLimits::maximumSide));
    // Without a copy, libheif reads straight from data, so the caller's bytes must stay alive as
    // long as the returned Primary.
    heif_error error = heif_context_read_from_memory_without_copy(p.context.get(), data.data(), data.size(), nullptr);
    if (error.code != heif_error_Ok) failWith(error, "The HEIF data could not be read");
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(p.context.get(), &handle);
    if (error.code != heif_error_Ok) failWith(error, "The HEIF data holds no image");
    p.handle.reset(handle);
    return p;
}

// Returns a default QColorSpace whenever nothing usable is found, including an empty profile, one
// over 16 MiB, or a failed read.
QColorSpace colorSpaceOf(const heif_image_handle* handle) {
    const auto type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > (std::size_t(16) << 20)) return {};
        QByteArray profile(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
        return colorSpaceFromICC(profile);
    }
    if (type == heif_color_profile_type_nclx) {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return {};
        const auto primaries = nclx->color_primaries;
        // The profile is freed as soon as the primaries are copied out, so no later return path
        // leaks it.
        heif_nclx_color_profile_free(nclx);
        // Display P3 is what phones and screens write; other primaries are read as sRGB.
        if (primaries == heif_color_primaries_SMPTE_EG_432_1) return QColorSpace(QColorSpace::DisplayP3);
    }
    return {};
}

}  // namespace

ImageProperties heifProperties(Bytes data) {
    // Opened without the side limit, so an oversized image still reports its size;
    // verifiedHeifSize with false checks the coded sizes against the stated ones but not against
    // the limits.
    Primary p = openPrimary(data, false);
    // The size is only reported once the pictures behind it are known not to be larger.
    verifiedHeifSize(data, false);
    return {ImageFormat::heif, heif_image_handle_get_width(p.handle.get()), heif_image_handle_get_height(p.handle.get())};
}

DecodedPixels decodeHEIF(Bytes data, const DecodeRequest& request) {
    // The order matters: the handle's stated size is checked, then every coded picture, all before
    // heif_decode_image allocates anything.
    Primary p = openPrimary(data, true);
    const heif_image_handle* handle = p.handle.get();
    requireWithinLimits(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    // libheif checks the sizes the file states, not the pictures it then decodes.
    verifiedHeifSize(data, true);

    // Deep output only when the request allows sixteen bits and the source has more than eight.
    // For example, a 10-bit image with an 8-bit request is decoded to RGBA with HDR converted down
    // to 8 bits.
    const bool deep = request.maximumDepth == PixelDepth::sixteen && heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    const heif_chroma chroma = deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA;
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options) fail(Kind::outOfMemory, "Not enough memory to read the HEIF image.");
    options->convert_hdr_to_8bit = deep ? 0 : 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get());
    if (error.code != heif_error_Ok) failWith(error, "The HEIF image could not be decoded");
    std::unique_ptr<heif_image, ImageDeleter> image(decoded);

    // The allocation and copy use the decoded plane's own size, not the handle's.
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) fail(Kind::corrupt, "The HEIF image decoded to nothing.");
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;

    DecodedPixels pixels;
    pixels.colorSpace = colorSpaceOf(handle);
    // Premultiplied sources keep their premultiplied alpha by choosing the matching QImage format,
    // so no per-pixel conversion is needed.
    const QImage::Format format = deep ? (premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
                                       : (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    pixels.image = allocatePixels(width, height, format);
    // Four channels at two bytes each when deep, else one byte each; a 1000-pixel row is 8000 or
    // 4000 bytes. The stride check below keeps each memcpy inside its source row.
    const std::size_t rowBytes = std::size_t(width) * (deep ? 8 : 4);
    if (std::size_t(stride) < rowBytes) fail(Kind::corrupt, "The HEIF image has an unexpected layout.");
    const int bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = pixels.image.scanLine(y);
        std::memcpy(out, plane + std::size_t(y) * std::size_t(stride), rowBytes);
        if (deep && bits > 0 && bits < 16) {
            // 10 or 12 significant bits: stretch to the full 16-bit range.
            auto* v = reinterpret_cast<std::uint16_t*>(out);
            // Rounds to nearest and clamps stray values above the range. For 10 bits, top is 1023:
            // 1023 becomes 65535, and 512 becomes (512·65535+511)/1023 = 32800. Even at 15 bits,
            // the product stays under 2^32.
            const std::uint32_t top = (1u << bits) - 1;
            for (std::size_t i = 0; i < std::size_t(width) * 4; ++i)
                v[i] = std::uint16_t((std::min<std::uint32_t>(v[i], top) * 65535u + top / 2) / top);
        }
    }
    return pixels;
}

}  // namespace pelmora::platform::codec
