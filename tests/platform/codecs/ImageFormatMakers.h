/*
 * Produces small GIF, BMP and WebP files in memory for reader tests. GIF and WebP specs are handed
 * to giflib and libwebp, whose output, from callbacks or library-owned buffers, is copied into
 * vectors. BMP files are assembled field by field from a spec whose header, masks, palette and
 * data offset can be set apart from the pixels, so tests can make them disagree. A few helpers
 * emit only a header claiming a size, with no image data after it.
 */
#pragma once

// Small GIF, BMP and WebP files for the readers: GIF and WebP written with giflib and
// libwebp themselves, BMP laid out by hand (every header field visible in the test).
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/image/Image.h"

namespace pelmora::platform::testing {

using FormatBytes = std::vector<std::uint8_t>;

// Little-endian fields, as GIF, BMP and WebP store them.
inline void putLE(FormatBytes& out, std::uint64_t value, int size) {
    // Least significant byte first, keeping only the low size bytes; e.g. putLE(out, 0x1234, 2)
    // appends 34 12.
    for (int i = 0; i < size; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// ---- GIF ----------------------------------------------------------------------------------

struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    std::vector<GifColorType> localColors;  // none: the global table
    int transparentIndex = -1;              // -1: no graphic control extension
    // Gives the colour index at a pixel in frame-relative coordinates.
    std::function<std::uint8_t(int x, int y)> index;
};

struct GifSpec {
    int width = 1, height = 1;
    std::vector<GifColorType> globalColors;  // a power of two entries, or none
    std::vector<GifFrame> frames;
};

// An empty table becomes a null map, which tells giflib there is no table; callers free a non-null
// map after use.
inline ColorMapObject* gifColorMap(const std::vector<GifColorType>& colors) {
    return colors.empty() ? nullptr : GifMakeMapObject(int(colors.size()), colors.data());
}

inline FormatBytes writeGif(const GifSpec& spec) {
    FormatBytes out;
    int error = 0;
    // giflib passes each encoded chunk to this output function; UserData is the vector given as
    // EGifOpen's first argument, and returning length reports every byte as written.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* data, int length) {
        auto* bytes = static_cast<FormatBytes*>(g->UserData);
        bytes->insert(bytes->end(), data, data + length);
        return length;
    }, &error);
    // Selects version 89a, which the graphic control extension carrying transparency needs.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = gifColorMap(spec.globalColors);
    EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, global);
    for (const GifFrame& frame : spec.frames) {
        if (frame.transparentIndex >= 0) {
            // Fields in order: disposal mode, user input flag, delay time, transparent colour
            // index.
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, frame.transparentIndex};
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        }
        ColorMapObject* local = gifColorMap(frame.localColors);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        std::vector<int> order;
        // Interlaced lines must be sent in stored order, which is the four GIF passes; e.g. 11
        // rows go 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
        if (frame.interlaced) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < frame.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(std::size_t(frame.width));
            for (int x = 0; x < frame.width; ++x) line[std::size_t(x)] = frame.index(x, y);
            EGifPutLine(gif, line.data(), frame.width);
        }
        if (local) GifFreeMapObject(local);
    }
    // EGifCloseFile writes the remaining bytes through the callback and frees the file handle; the
    // global map is freed after it.
    EGifCloseFile(gif, &error);
    if (global) GifFreeMapObject(global);
    return out;
}

// A GIF's header and screen stating the given size, and nothing after.
inline FormatBytes gifScreen(std::uint16_t width, std::uint16_t height) {
    FormatBytes file{'G', 'I', 'F', '8', '9', 'a'};
    putLE(file, width, 2);
    putLE(file, height, 2);
    file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // a global table of two
    return file;
}

// ---- BMP ----------------------------------------------------------------------------------

struct BmpSpec {
    // 40 is the common info header, 12 selects the old core header with 16-bit sizes, and 108 or
    // more the v4/v5 layout with masks inside.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top-down rows
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha: in a v4/v5 header, or
                                           // the three after a v3 header with bit fields
    std::vector<std::array<std::uint8_t, 4>> palette;  // blue, green, red, unused
    FormatBytes pixelData;                             // as stored, rows padded to 4 bytes
    std::optional<std::uint32_t> dataOffset = std::nullopt;  // the true one when none
};


inline FormatBytes writeBmp(const BmpSpec& spec) {
    FormatBytes header;
    putLE(header, spec.headerSize, 4);
    // The core header stores width and height in 16 bits, so only their low 16 bits are kept.
    if (spec.headerSize == 12) {
        putLE(header, std::uint16_t(spec.width), 2);
        putLE(header, std::uint16_t(spec.height), 2);
        putLE(header, 1, 2);
        putLE(header, spec.bitCount, 2);
    } else {
        putLE(header, std::uint32_t(spec.width), 4);
        putLE(header, std::uint32_t(spec.height), 4);
        putLE(header, 1, 2);
        putLE(header, spec.bitCount, 2);
        putLE(header, spec.compression, 4);
        // The image size field is the pixel data's real length, whatever width and height claim.
        putLE(header, spec.pixelData.size(), 4);
        putLE(header, 2835, 4);
        putLE(header, 2835, 4);
        // Palette entry count, followed by a zero important-colour count.
        putLE(header, spec.palette.size(), 4);
        putLE(header, 0, 4);
        // The four masks and the colour-space tag come next; the rest of the header is zero-filled
        // up to headerSize.
        if (spec.headerSize >= 108) {
            for (std::uint32_t mask : spec.masks) putLE(header, mask, 4);
            putLE(header, 0x73524742, 4);  // sRGB
            header.resize(spec.headerSize, 0);
        }
    }
    FormatBytes tables;
    // Only a 40-byte header with bit-field compression 3 takes its three masks after the header;
    // v4 and v5 carry them inside.
    if (spec.headerSize == 40 && spec.compression == 3)
        for (int i = 0; i < 3; ++i) putLE(tables, spec.masks[std::size_t(i)], 4);
    for (const auto& entry : spec.palette)
        tables.insert(tables.end(), entry.begin(), entry.begin() + (spec.headerSize == 12 ? 3 : 4));
    // The true pixel offset: the 14-byte file header, the info header and the tables; e.g. a
    // 40-byte header with four palette entries gives 14 + 40 + 16 = 70.
    const std::uint32_t offset = std::uint32_t(14 + header.size() + tables.size());
    FormatBytes file{'B', 'M'};
    putLE(file, offset + spec.pixelData.size(), 4);
    putLE(file, 0, 4);
    // A spec's dataOffset replaces only this field, leaving the layout as it is, so a test can
    // point it anywhere.
    putLE(file, spec.dataOffset.value_or(offset), 4);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), tables.begin(), tables.end());
    file.insert(file.end(), spec.pixelData.begin(), spec.pixelData.end());
    return file;
}

// The rows of `pixel` (straight RGBA) as a 24- or 32-bit BMP stores them: blue, green, red
// (and alpha), bottom row first unless top-down.
inline FormatBytes bmpRows(int width, int height, int bitCount, bool topDown,
                           const std::function<Pixel8(int, int)>& pixel) {
    FormatBytes rows;
    const int bytes = bitCount / 8;
    // Rows are padded to a multiple of 4 bytes; e.g. 7 pixels at 24 bits give (168 + 31) / 32 * 4
    // = 24 bytes, 21 of pixels and 3 of padding.
    const std::size_t stride = (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
    for (int i = 0; i < height; ++i) {
        // Bottom-up files store the last image row first.
        const int y = topDown ? i : height - 1 - i;
        const std::size_t start = rows.size();
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixel(x, y);
            rows.insert(rows.end(), {p.b, p.g, p.r});
            if (bytes == 4) rows.push_back(p.a);
        }
        // Zero padding from where the row began up to the full stride.
        rows.resize(start + stride, 0);
    }
    return rows;
}

// ---- WebP ---------------------------------------------------------------------------------

// Straight RGBA bytes of `pixel`, rows packed.
inline FormatBytes straightRGBA(int width, int height, const std::function<Pixel8(int, int)>& pixel) {
    FormatBytes rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixel(x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    return rgba;
}

// lossyOpaque encodes without an alpha channel; lossy keeps alpha.
enum class WebpKind { lossless, lossy, lossyOpaque };

inline FormatBytes writeWebp(int width, int height, WebpKind kind, const std::function<Pixel8(int, int)>& pixel) {
    const FormatBytes rgba = straightRGBA(width, height, pixel);
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    if (kind == WebpKind::lossless) {
        // The stride is width * 4 because straightRGBA packs rows; the encoder allocates the
        // output, which is copied and then released with WebPFree. A failed encode returns 0,
        // giving an empty vector.
        size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    } else if (kind == WebpKind::lossy) {
        // Quality 95 in both lossy kinds.
        size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, 95, &out);
    } else {
        FormatBytes rgb;
        // Drops every fourth byte, the alpha, leaving packed RGB.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 95, &out);
    }
    FormatBytes file(out, out + size);
    WebPFree(out);
    return file;
}

// A lossless animation of the given frames, each shown for 100 ms.
inline FormatBytes writeAnimatedWebp(int width, int height, const std::vector<std::function<Pixel8(int, int)>>& frames) {
    // Frames get timestamps 0, 100, 200 and so on in ms; the closing Add with a null frame sets
    // the end time of the last frame, giving it its 100 ms too.
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const auto& frame : frames) {
        const FormatBytes rgba = straightRGBA(width, height, frame);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless encoding works on the ARGB form, so the picture is set to it before the import
        // fills its buffer, which is freed after each Add.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureImportRGBA(&picture, rgba.data(), width * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    // Assemble puts the whole animated file in data, which is copied and then cleared.
    WebPAnimEncoderAssemble(encoder, &data);
    FormatBytes file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return file;
}

// `webp` with an ICC profile added, by the muxer.
inline FormatBytes withIccProfile(const FormatBytes& webp, const FormatBytes& profile) {
    const WebPData image{webp.data(), webp.size()};
    // The 1 asks the mux to copy the input, so the input vectors need only last for these calls;
    // the ICC chunk is copied the same way.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData icc{profile.data(), profile.size()};
    WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    WebPData assembled;
    WebPDataInit(&assembled);
    WebPMuxAssemble(mux, &assembled);
    FormatBytes file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return file;
}

// A WebP's extended header stating a canvas of the given size, and nothing after.
inline FormatBytes webpCanvas(std::uint32_t width, std::uint32_t height, bool animated) {
    FormatBytes file{'R', 'I', 'F', 'F'};
    // The RIFF size counts "WEBP" (4) and the VP8X chunk (8-byte header plus 10 bytes), though no
    // image chunk follows.
    putLE(file, 4 + 18, 4);
    file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'});
    putLE(file, 10, 4);
    putLE(file, animated ? 0x02 : 0x10, 4);  // animation, or alpha
    // Each canvas side is stored minus one in 24 bits, e.g. 32767 as 32766.
    putLE(file, width - 1, 3);
    putLE(file, height - 1, 3);
    return file;
}

}  // namespace pelmora::platform::testing
