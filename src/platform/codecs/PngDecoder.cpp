// PNG reading. Screenshots are 8-bit RGB or RGBA without interlacing: those are inflated in
// one call with libdeflate and unfiltered here, which is about twice as fast as libpng's
// zlib path. Every other kind (palette, grey, 16-bit, interlaced, colour key) goes through
// libpng.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <libdeflate.h>
#include <png.h>

#include "platform/image/ColorSpace.h"
#include "platform/image/PixelStore.h"
#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// The PNG signature comes before the first chunk; chunk parsing starts at this offset.
constexpr std::size_t signatureSize = 8;
// An ICC profile bigger than this is not a real one.
constexpr std::size_t maximumProfileSize = std::size_t(16) << 20;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Packs a four-letter name the way bigEndian32 reads a chunk's type field, so the two compare
// directly.
constexpr std::uint32_t chunkType(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

struct Header {
    std::int64_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
};

Header readHeader(Bytes data) {
    // 37 bytes at least: signature, IHDR length and type, its 13-byte body and its CRC.
    if (data.size() < signatureSize + 8 + 13 + 4) fail(Kind::corrupt, "The PNG data is truncated.");
    const std::uint8_t* p = data.data() + signatureSize;
    if (bigEndian32(p) != 13 || bigEndian32(p + 4) != chunkType("IHDR"))
        fail(Kind::corrupt, "The PNG data does not start with its header.");
    p += 8;
    Header h;
    // Sides up to 2^32−1 fit in the 64-bit fields without turning negative. Limits are checked by
    // decodePNG, not here.
    h.width = bigEndian32(p);
    h.height = bigEndian32(p + 4);
    h.bitDepth = p[8];
    h.colorType = p[9];
    h.compression = p[10];
    h.filter = p[11];
    h.interlace = p[12];
    return h;
}

// ---- The direct path ------------------------------------------------------------------

struct Chunks {
    // Spans into the input, in file order. The one zlib stream may be split across several of
    // them.
    std::vector<Bytes> imageData;
    QColorSpace colorSpace;
    bool hasColorKey = false;
};

// Tries output sizes of 64 KB, 256 KB, 1 MB, 4 MB and 16 MB, growing only when the output did not
// fit. Any other error, or needing more than 16 MB, gives an empty array.
QByteArray inflateProfile(Bytes zlibData) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) fail(Kind::outOfMemory, "Not enough memory to read the PNG.");
    QByteArray out;
    for (std::size_t size = 64 * 1024; size <= maximumProfileSize; size *= 4) {
        out.resize(qsizetype(size));
        std::size_t actual = 0;
        const auto r = libdeflate_zlib_decompress(d, zlibData.data(), zlibData.size(), out.data(), size, &actual);
        if (r == LIBDEFLATE_SUCCESS) {
            out.resize(qsizetype(actual));
            libdeflate_free_decompressor(d);
            return out;
        }
        if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    }
    libdeflate_free_decompressor(d);
    return {};  // a damaged profile is ignored, as libpng does
}

void readProfile(Bytes chunk, Chunks& chunks) {
    // A profile name is 1–79 bytes and ends in a NUL, so the NUL must fall within the first 80
    // bytes.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(chunk.data(), 0, std::min<std::size_t>(chunk.size(), 80)));
    if (!end) return;
    const std::size_t offset = std::size_t(end - chunk.data()) + 2;  // name, its end, method
    // The compression method byte after the NUL must be 0 (zlib). The size test comes first, so
    // end[1] lies inside the chunk.
    if (offset >= chunk.size() || end[1] != 0) return;
    chunks.colorSpace = colorSpaceFromICC(inflateProfile(chunk.subspan(offset)));
}

Chunks readChunks(Bytes data) {
    Chunks chunks;
    bool sawSRGB = false;
    std::size_t at = signatureSize;
    for (;;) {
        // Every chunk needs 12 bytes for its length, type and CRC.
        if (data.size() - at < 12) fail(Kind::corrupt, "The PNG data is truncated.");
        const std::uint32_t length = bigEndian32(data.data() + at);
        const std::uint32_t type = bigEndian32(data.data() + at + 4);
        // PNG caps chunk lengths at 2^31−1. The second test is written as a subtraction so it
        // cannot overflow, and it keeps `at` within the data.
        if (length > 0x7FFFFFFFu || data.size() - at - 12 < length)
            fail(Kind::corrupt, "The PNG data is truncated.");
        const Bytes body = data.subspan(at + 8, length);
        // A lowercase first letter of the type (bit 5) marks a chunk as ancillary.
        const bool critical = (type & 0x20000000u) == 0;
        // The CRC covers the type and body, not the length.
        const std::uint32_t crc = std::uint32_t(libdeflate_crc32(0, data.data() + at + 4, length + 4u));
        const bool intact = crc == bigEndian32(data.data() + at + 8 + length);
        if (!intact && critical) fail(Kind::corrupt, "The PNG data is damaged (a checksum does not match).");
        at += 12 + std::size_t(length);
        if (type == chunkType("IEND")) break;
        // A damaged ancillary chunk is skipped rather than failing the decode.
        if (!intact) continue;
        if (type == chunkType("IDAT")) chunks.imageData.push_back(body);
        else if (type == chunkType("tRNS")) chunks.hasColorKey = true;
        else if (type == chunkType("sRGB")) sawSRGB = true;
        else if (type == chunkType("iCCP") && !sawSRGB) readProfile(body, chunks);
        else if (critical && type != chunkType("IHDR") && type != chunkType("PLTE"))
            fail(Kind::unsupported, "The PNG uses a kind of data that cannot be read.");
    }
    // sRGB wins in either order: a later iCCP is skipped above, and a profile read earlier is
    // cleared here.
    if (sawSRGB) chunks.colorSpace = QColorSpace();
    if (chunks.imageData.empty()) fail(Kind::corrupt, "The PNG holds no image data.");
    return chunks;
}

// For example, a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c is chosen. Ties prefer a, then
// b.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Reverses one row's filter in place. length excludes the filter byte, and prev is the unfiltered
// row above. Byte sums wrap modulo 256.
template <int bpp>
void unfilter(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t length) {
    switch (filter) {
        case 0: break;
        case 1:
            for (std::size_t i = bpp; i < length; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < length; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
            break;
        case 3:
            // The first bpp bytes have no left neighbour, which counts as 0.
            for (std::size_t i = 0; i < bpp; ++i) row[i] = std::uint8_t(row[i] + (prev[i] >> 1));
            for (std::size_t i = bpp; i < length; ++i)
                row[i] = std::uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            break;
        case 4:
            for (std::size_t i = 0; i < bpp; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
            for (std::size_t i = bpp; i < length; ++i)
                row[i] = std::uint8_t(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
            break;
        default: fail(Kind::corrupt, "The PNG data is damaged (unknown row filter).");
    }
}

// Rounds c·a/255. For example, c=200, a=128: t=25728, (25728+100)>>8 = 100. With c=a=255 the
// result is 255.
inline std::uint8_t premultiplied(unsigned c, unsigned a) {
    const unsigned t = c * a + 128;
    return std::uint8_t((t + (t >> 8)) >> 8);
}

// Inflates all IDAT data in one call and unfilters row by row into a new image. Returns an empty
// result for RGB with a colour key, which decodePNG then hands to libpng.
DecodedPixels decodeDirect(Bytes data, const Header& header) {
    const Chunks chunks = readChunks(data);
    if (chunks.hasColorKey && header.colorType == 2) return {};  // colour key: libpng's job
    const int bpp = header.colorType == 6 ? 4 : 3;
    const std::size_t rowBytes = std::size_t(header.width) * std::size_t(bpp);
    // Each row starts with a filter byte. For example, width 100 RGB gives 300 bytes per row and
    // 301 per line.
    const std::size_t expected = (rowBytes + 1) * std::size_t(header.height);

    std::vector<std::uint8_t> joined;
    Bytes compressed = chunks.imageData.front();
    if (chunks.imageData.size() > 1) {
        for (Bytes part : chunks.imageData) joined.insert(joined.end(), part.begin(), part.end());
        compressed = joined;
    }
    // Not zeroed: the inflater writes every byte or the decode fails.
    const auto lease = PixelStore::shared().lease(expected);
    if (!lease) fail(Kind::outOfMemory, "Not enough memory to read the PNG.");
    std::uint8_t* const filtered = (*lease)->data;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) fail(Kind::outOfMemory, "Not enough memory to read the PNG.");
    std::size_t actual = 0;
    const auto result = libdeflate_zlib_decompress(d, compressed.data(), compressed.size(), filtered,
                                                   expected, &actual);
    libdeflate_free_decompressor(d);
    // Insufficient space means the stream holds more than the rows need; the extra is ignored.
    if (result != LIBDEFLATE_SUCCESS && result != LIBDEFLATE_INSUFFICIENT_SPACE)
        fail(Kind::corrupt, "The PNG image data is damaged.");
    if (actual < expected) fail(Kind::corrupt, "The PNG image data is truncated.");

    // Straight alpha when colours must still be converted, so the conversion is exact.
    const bool straight = chunks.colorSpace.isValid() && chunks.colorSpace != sRGBColorSpace();
    DecodedPixels pixels;
    pixels.colorSpace = chunks.colorSpace;
    pixels.image = allocatePixels(header.width, header.height,
                                  straight ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    // The row above the first row counts as zeros.
    std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* prev = zeros.data();
    const int width = int(header.width);
    for (int y = 0; y < int(header.height); ++y) {
        std::uint8_t* line = filtered + std::size_t(y) * (rowBytes + 1);
        std::uint8_t* row = line + 1;
        if (bpp == 4) unfilter<4>(line[0], row, prev, rowBytes);
        else unfilter<3>(line[0], row, prev, rowBytes);
        std::uint8_t* out = pixels.image.scanLine(y);
        if (bpp == 3) {
            // RGB is widened to RGBA with opaque alpha.
            for (int x = 0; x < width; ++x) {
                out[4 * x] = row[3 * x];
                out[4 * x + 1] = row[3 * x + 1];
                out[4 * x + 2] = row[3 * x + 2];
                out[4 * x + 3] = 255;
            }
        } else if (straight) {
            // Straight alpha is kept as stored.
            std::memcpy(out, row, rowBytes);
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = row + 4 * x;
                const unsigned a = s[3];
                // Opaque pixels need no premultiplying.
                if (a == 255) {
                    std::memcpy(out + 4 * x, s, 4);
                } else {
                    out[4 * x] = premultiplied(s[0], a);
                    out[4 * x + 1] = premultiplied(s[1], a);
                    out[4 * x + 2] = premultiplied(s[2], a);
                    out[4 * x + 3] = std::uint8_t(a);
                }
            }
        }
        // prev points into the buffer being unfiltered in place, so rows must be done from top to
        // bottom.
        prev = row;
    }
    return pixels;
}

// ---- The libpng path --------------------------------------------------------------------

struct MemoryReader {
    Bytes data;
    std::size_t at = 0;
};

struct PngErrors {
    // Filled by onError before it jumps; read after prepare or readRows return false.
    char message[200] = "The PNG data is damaged.";
};

// Records libpng's text and jumps back to the setjmp in prepare or readRows.
void onError(png_structp png, png_const_charp text) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "The PNG data is damaged (%s).", text ? text : "");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Hands libpng the next bytes of the input. Reading past the end raises a libpng error, and so a
// jump.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->data.size() - reader->at < length) png_error(png, "truncated");
    std::memcpy(out, reader->data.data() + reader->at, length);
    reader->at += length;
}

// Owns libpng's read and info structures for one decode. libpng keeps pointers to this object's
// errors and reader, so it must stay in place: copying is deleted and no move is declared.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrors errors;
    MemoryReader reader;

    explicit PngSession(Bytes data) : reader{data} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) fail(Kind::outOfMemory, "Not enough memory to read the PNG.");
        png_set_read_fn(png, &reader, readFromMemory);
        // libpng rejects images whose sides exceed the image size limit.
        png_set_user_limits(png, std::uint32_t(ImageSizeLimits::maximumSide),
                            std::uint32_t(ImageSizeLimits::maximumSide));
        // Limits any chunk libpng allocates, an ICC profile among them, to 16 MB.
        png_set_chunk_malloc_max(png, maximumProfileSize);
    }
    ~PngSession() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
};

// Reads the header and sets up the conversion to RGBA. Only plain values live in the
// frames a libpng error jumps over.
bool prepare(PngSession& s, bool keepDeep, bool* deep, png_bytep* profile, png_uint_32* profileLength,
             int* srgb) {
    // A libpng error jumps back here with a non-zero value.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_info(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const int bitDepth = png_get_bit_depth(s.png, s.info);
    // Expands palettes, grey below 8 bits and colour keys to 8-bit RGB or RGBA samples.
    png_set_expand(s.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    *deep = keepDeep && bitDepth == 16;
    // 16-bit samples are scaled down to 8 bits unless they are kept.
    if (bitDepth == 16 && !*deep) png_set_scale_16(s.png);
    // Kept 16-bit samples have their byte order swapped.
    if (*deep) png_set_swap(s.png);
    png_set_filler(s.png, *deep ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);  // only where alpha is missing
    // Lets png_read_image perform every interlace pass itself.
    png_set_interlace_handling(s.png);
    // Applies the transforms, so row sizes read later include them.
    png_read_update_info(s.png, s.info);
    *srgb = 0;
    int intent = 0;
    if (png_get_sRGB(s.png, s.info, &intent)) *srgb = 1;
    png_charp name = nullptr;
    int compression = 0;
    // With sRGB present the profile is ignored. A returned profile points into memory owned by the
    // session.
    if (!*srgb && png_get_iCCP(s.png, s.info, &name, &compression, profile, profileLength) == 0) {
        *profile = nullptr;
        *profileLength = 0;
    }
    return true;
}

bool readRows(PngSession& s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, rows);
    return true;
}

DecodedPixels decodeWithLibpng(Bytes data, const DecodeRequest& request) {
    PngSession session(data);
    bool deep = false;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int srgb = 0;
    // 16-bit samples are kept only when the request allows sixteen bits.
    if (!prepare(session, request.maximumDepth == PixelDepth::sixteen, &deep, &profile, &profileLength, &srgb))
        fail(Kind::corrupt, session.errors.message);
    DecodedPixels pixels;
    if (profile && profileLength > 0)
        pixels.colorSpace = colorSpaceFromICC(QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength)));
    const std::int64_t width = png_get_image_width(session.png, session.info);
    const std::int64_t height = png_get_image_height(session.png, session.info);
    pixels.image = allocatePixels(width, height, deep ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    // libpng writes straight into the image's scan lines, so its row size must match the image's.
    if (png_get_rowbytes(session.png, session.info) != std::size_t(pixels.image.bytesPerLine()))
        fail(Kind::unsupported, "The PNG has a layout that cannot be read.");
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < int(height); ++y) rows[std::size_t(y)] = pixels.image.scanLine(y);
    if (!readRows(session, rows.data())) fail(Kind::corrupt, session.errors.message);
    return pixels;
}

}  // namespace

// Reads only the header; no chunk is checked.
ImageProperties pngProperties(Bytes data) {
    const Header h = readHeader(data);
    return {ImageFormat::png, h.width, h.height};
}

DecodedPixels decodePNG(Bytes data, const DecodeRequest& request) {
    const Header header = readHeader(data);
    // Limits are checked before any pixels are allocated on either path.
    requireWithinLimits(header.width, header.height);
    // Only 8-bit RGB or RGBA, uninterlaced and with the standard methods, takes the direct path.
    const bool direct = header.bitDepth == 8 && (header.colorType == 2 || header.colorType == 6) &&
                        header.interlace == 0 && header.compression == 0 && header.filter == 0;
    if (direct) {
        DecodedPixels pixels = decodeDirect(data, header);
        // A null image means decodeDirect declined, so libpng decodes instead.
        if (!pixels.image.isNull()) return pixels;
    }
    return decodeWithLibpng(data, request);
}

}  // namespace pelmora::platform::codec
