// PNG writing, on the path of every copy and export. Rows are unpremultiplied and
// filtered on the render pool (each row gets the filter whose output has the smallest sum
// of magnitudes, as libpng chooses), compressed with libdeflate in parallel pieces joined
// into one stream, and the chunks are written here.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <span>

#include <libdeflate.h>

#include "platform/ImageCodecs.h"
#include "platform/ParallelDeflate.h"
#include "platform/RenderPool.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// libdeflate's level 4 packs screenshots as tightly as zlib's default level and grainy
// pictures tighter, in a fraction of the time.
constexpr int compressionLevel = 4;
// IDAT payloads are split at 1 GiB, well inside the 2^31 − 1 bytes that PNG allows a chunk.
constexpr std::size_t maximumChunkData = std::size_t(1) << 30;

// PNG stores every integer big-endian, most significant byte first.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// The CRC covers the type and the data but not the length, so it runs over length + 4 bytes from
// typeAt, once both are in place.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t length) {
    put32(out, std::uint32_t(length));
    const std::size_t typeAt = out.size();
    out.resize(typeAt + 4 + length);
    std::memcpy(out.data() + typeAt, type, 4);
    if (length) std::memcpy(out.data() + typeAt + 4, data, length);
    put32(out, std::uint32_t(libdeflate_crc32(0, out.data() + typeAt, length + 4)));
}

// Exact division by alpha through a multiply: floor(x / a) == (x * m[a]) >> 32 for every
// x below 2^32 / 255.
const std::array<std::uint64_t, 256>& reciprocals() {
    static const auto table = [] {
        std::array<std::uint64_t, 256> t{};
        // m[a] is 2^32 / a rounded up, so for a = 3 it is 1431655766. m[0] stays 0, and the caller
        // never uses it because alpha 0 is handled apart.
        for (std::uint64_t a = 1; a < 256; ++a) t[a] = ((std::uint64_t(1) << 32) + a - 1) / a;
        return t;
    }();
    return table;
}

// One row of the image as the PNG stores it: straight alpha, RGBA or RGB.
void unpremultiplyRow(const std::uint8_t* in, std::uint8_t* out, int width, bool opaque) {
    // At alpha 255 the premultiplied and straight values agree, so opaque rows only drop the alpha
    // byte.
    if (opaque) {
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[4 * x];
            out[3 * x + 1] = in[4 * x + 1];
            out[3 * x + 2] = in[4 * x + 2];
        }
        return;
    }
    const auto& m = reciprocals();
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* s = in + 4 * x;
        std::uint8_t* d = out + 4 * x;
        const unsigned a = s[3];
        if (a == 255) {
            std::memcpy(d, s, 4);
        } else if (a == 0) {
            std::memset(d, 0, 4);
        } else {
            for (int c = 0; c < 3; ++c) {
                // Clamping to alpha keeps the result at most 255, and adding a/2 rounds to
                // nearest. Example: s = 64, a = 128 gives (16320 + 64) / 128 = 128.
                const std::uint64_t value = std::uint64_t(std::min<unsigned>(s[c], a)) * 255 + a / 2;
                d[c] = std::uint8_t((value * m[a]) >> 32);
            }
            d[3] = std::uint8_t(a);
        }
    }
}

// Ties go to a, then b, then c, the order PNG fixes, so decoders predict the same byte.
inline std::uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Filtered bytes count as signed differences, so 255 counts as 1, the same as 1.
inline unsigned magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// The scratch rows are reused for every row of a chunk. candidates[0] stays unused because type 0
// sends the raw row.
struct RowFilter {
    std::size_t length;
    int bpp;
    std::array<std::vector<std::uint8_t>, 5> candidates;

    RowFilter(std::size_t rowBytes, int bytesPerPixel) : length(rowBytes), bpp(bytesPerPixel) {
        for (auto& c : candidates) c.resize(rowBytes);
    }

    // Writes the filter type and the filtered row to `out` (length + 1 bytes).
    void filter(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out) {
        std::uint8_t* sub = candidates[1].data();
        std::uint8_t* up = candidates[2].data();
        std::uint8_t* avg = candidates[3].data();
        std::uint8_t* pae = candidates[4].data();
        const std::size_t b = std::size_t(bpp);
        // The first pixel has no left neighbour, which PNG takes as 0. Sub copies the byte,
        // Average halves only the byte above, and Paeth becomes Up, since the predictor of (0, b,
        // 0) is b.
        for (std::size_t i = 0; i < b; ++i) {
            sub[i] = row[i];
            up[i] = std::uint8_t(row[i] - prev[i]);
            avg[i] = std::uint8_t(row[i] - (prev[i] >> 1));
            pae[i] = std::uint8_t(row[i] - prev[i]);
        }
        for (std::size_t i = b; i < length; ++i) {
            sub[i] = std::uint8_t(row[i] - row[i - b]);
            up[i] = std::uint8_t(row[i] - prev[i]);
            avg[i] = std::uint8_t(row[i] - ((unsigned(row[i - b]) + prev[i]) >> 1));
            pae[i] = std::uint8_t(row[i] - paethPredictor(row[i - b], prev[i], prev[i - b]));
        }
        std::array<unsigned, 5> sums{};
        for (std::size_t i = 0; i < length; ++i) {
            sums[0] += magnitude(row[i]);
            sums[1] += magnitude(sub[i]);
            sums[2] += magnitude(up[i]);
            sums[3] += magnitude(avg[i]);
            sums[4] += magnitude(pae[i]);
        }
        // min_element returns the first of equal sums, so ties go to the lower filter type.
        const auto best = std::size_t(std::min_element(sums.begin(), sums.end()) - sums.begin());
        out[0] = std::uint8_t(best);
        std::memcpy(out + 1, best == 0 ? row : candidates[best].data(), length);
    }
};

bool isOpaque(const Image& image) {
    // The AND of a row's alpha bytes is 255 only when each one is 255. Relaxed loads let other
    // chunks stop early once any row is found with transparency.
    std::atomic<bool> opaque{true};
    RenderPool::shared().parallelFor(image.height(), 64, [&](int begin, int end) {
        const int width = image.width();
        for (int y = begin; y < end && opaque.load(std::memory_order_relaxed); ++y) {
            const std::uint8_t* row = image.row(y);
            unsigned all = 255;
            for (int x = 0; x < width; ++x) all &= row[4 * x + 3];
            if (all != 255) opaque = false;
        }
    });
    return opaque;
}
}  // namespace

// Converts to 8-bit, picks RGB or RGBA from the opacity check, and filters the rows into one
// buffer of stride-byte rows, each led by its filter type. It then compresses that buffer into one
// zlib stream and assembles the signature and chunks.
std::vector<std::uint8_t> encodePNG(const Image& source) {
    if (source.isNull()) fail(Kind::encodingFailed, "There is no image to encode.");
    const auto eightBit = source.toEightBit();
    if (!eightBit) fail(Kind::outOfMemory, "Not enough memory to encode the image.");
    const Image& image = *eightBit;
    const int width = image.width(), height = image.height();
    const bool opaque = isOpaque(image);
    const int bpp = opaque ? 3 : 4;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bpp);
    const std::size_t stride = rowBytes + 1;
    const std::size_t filteredSize = stride * std::size_t(height);

    // With nothrow, a failed allocation of a large image becomes an outOfMemory error instead of
    // an exception.
    std::unique_ptr<std::uint8_t[]> filtered(new (std::nothrow) std::uint8_t[filteredSize]);
    if (!filtered) fail(Kind::outOfMemory, "Not enough memory to encode the image.");
    RenderPool::shared().parallelFor(height, 32, [&](int begin, int end) {
        std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes);
        RowFilter filter(rowBytes, bpp);
        // A chunk that starts below row 0 builds its own copy of the row above. The image's first
        // row keeps an all-zero previous row, as PNG defines.
        if (begin > 0) unpremultiplyRow(image.row(begin - 1), previous.data(), width, opaque);
        for (int y = begin; y < end; ++y) {
            unpremultiplyRow(image.row(y), current.data(), width, opaque);
            filter.filter(current.data(), previous.data(), filtered.get() + std::size_t(y) * stride);
            // Swapping makes the row just converted the next row's previous one without copying.
            std::swap(previous, current);
        }
    });

    std::vector<std::uint8_t> compressed = zlibCompressInParallel({filtered.get(), filteredSize}, stride, compressionLevel);
    const std::size_t compressedSize = compressed.size();
    // The filtered rows are freed before the file is built, so they never share memory with it.
    filtered.reset();
    if (compressedSize == 0) fail(Kind::encodingFailed, "The PNG encoder failed.");

    // The fixed eight-byte PNG signature.
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    file.reserve(compressedSize + 128);
    std::uint8_t header[13] = {};
    // Width and height go big-endian into bytes 0–7. Bytes 10–12, for compression, filter method
    // and interlace, stay 0.
    for (int i = 0; i < 4; ++i) {
        header[i] = std::uint8_t(std::uint32_t(width) >> (24 - 8 * i));
        header[4 + i] = std::uint8_t(std::uint32_t(height) >> (24 - 8 * i));
    }
    header[8] = 8;                  // bits per component
    header[9] = opaque ? 2 : 6;     // RGB or RGBA
    putChunk(file, "IHDR", header, sizeof header);
    const std::uint8_t perceptual = 0;
    // The sRGB chunk's one byte is the rendering intent, with 0 meaning perceptual.
    putChunk(file, "sRGB", &perceptual, 1);
    // 72 pixels per inch, one pixel per point.
    const std::uint8_t density[9] = {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1};
    putChunk(file, "pHYs", density, sizeof density);
    // Example: 2.5 GiB of compressed data gives IDAT chunks of 1 GiB, 1 GiB and 0.5 GiB, which
    // decoders join back into one stream.
    for (std::size_t at = 0; at < compressedSize; at += maximumChunkData)
        putChunk(file, "IDAT", compressed.data() + at, std::min(maximumChunkData, compressedSize - at));
    putChunk(file, "IEND", nullptr, 0);
    return file;
}

}  // namespace pelmora::platform::codec
