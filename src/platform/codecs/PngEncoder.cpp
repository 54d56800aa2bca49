// PNG writing, on the path of every copy and export. Rows are unpremultiplied and
// filtered on the render pool (each row gets the filter whose output has the smallest sum
// of magnitudes, as libpng chooses), compressed with libdeflate in parallel pieces joined
// into one stream, and the chunks are written here.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <libdeflate.h>

#include "platform/codecs/ImageCodecs.h"
#include "platform/codecs/ParallelDeflate.h"
#include "platform/image/PixelStore.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// libdeflate's level 4 packs screenshots as tightly as zlib's default level and grainy
// pictures tighter, in a fraction of the time.
constexpr int compressionLevel = 4;
// IDAT data is split into chunks of at most 2^30 bytes, which stays under the 2^31 − 1 limit the
// PNG standard puts on a chunk length; putChunk relies on callers keeping lengths this small
// before narrowing them to 32 bits.
constexpr std::size_t maximumChunkData = std::size_t(1) << 30;

// Appends the value big-endian, as every PNG integer is stored; for example 0x00000D becomes the
// bytes 00 00 00 0D.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// Appends one complete chunk: length, type, data, then the CRC, which covers the type and data but
// not the length. The copy is skipped for an empty chunk because IEND passes a null data pointer.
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
    // m[a] is ceil(2^32 / a). For a = 3 it is 1431655766, and x = 6 gives (6 × 1431655766) >> 32 =
    // 2. Entry 0 stays zero and is never read, because unpremultiplyRow handles zero alpha on its
    // own.
    static const auto table = [] {
        std::array<std::uint64_t, 256> t{};
        for (std::uint64_t a = 1; a < 256; ++a) t[a] = ((std::uint64_t(1) << 32) + a - 1) / a;
        return t;
    }();
    return table;
}

// One row of the image as the PNG stores it: straight alpha, RGBA or RGB.
void unpremultiplyRow(const std::uint8_t* in, std::uint8_t* out, int width, bool opaque) {
    // The input always has four bytes per pixel; opaque output drops the alpha byte and packs
    // three.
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
        // Full alpha needs no division, and zero alpha becomes transparent black because its
        // colour is already lost.
        if (a == 255) {
            std::memcpy(d, s, 4);
        } else if (a == 0) {
            std::memset(d, 0, 4);
        } else {
            for (int c = 0; c < 3; ++c) {
                // The channel is clamped to alpha and rounded, as round(c × 255 / a). For c = 64
                // and a = 128: 64 × 255 + 64 = 16384, and 16384 / 128 = 128. The largest x is 255
                // × 255 + 127, well inside the table's exact range. The clamp keeps the result at
                // or below 255.
                const std::uint64_t value = std::uint64_t(std::min<unsigned>(s[c], a)) * 255 + a / 2;
                d[c] = std::uint8_t((value * m[a]) >> 32);
            }
            d[3] = std::uint8_t(a);
        }
    }
}

// PNG's Paeth predictor, with ties going first to a (left) and then to b (above).
inline std::uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Reads the residual as a signed byte and takes its absolute value: 200 gives 56, and 128 gives
// 128. This is the cost libpng's heuristic minimises.
inline unsigned magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

#if defined(__SSE2__)
// Paeth residuals of 16 bytes at once; the predictor's arithmetic needs 16-bit lanes.
inline __m128i paethResidual16(__m128i row, __m128i left, __m128i above, __m128i corner) {
    // With p = a + b − c, the distances |p − a|, |p − b| and |p − c| reduce to |b − c|, |a − c|
    // and |a + b − 2c|, which is what pa, pb and pc compute. The selects keep the scalar tie
    // order, and the pack cannot saturate because each prediction is one of the byte inputs.
    const __m128i zero = _mm_setzero_si128();
    auto widen = [&](__m128i x, int high) { return high ? _mm_unpackhi_epi8(x, zero) : _mm_unpacklo_epi8(x, zero); };
    auto absolute = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
    __m128i predicted[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i a = widen(left, h), b = widen(above, h), c = widen(corner, h);
        const __m128i pa = absolute(_mm_sub_epi16(b, c));
        const __m128i pb = absolute(_mm_sub_epi16(a, c));
        const __m128i pc = absolute(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        const __m128i cWins = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(cWins, b), _mm_and_si128(cWins, c));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        predicted[h] = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
    }
    return _mm_sub_epi8(row, _mm_packus_epi16(predicted[0], predicted[1]));
}

// The sum of magnitudes of 16 filtered bytes, in the two halves of the result.
inline __m128i magnitudes16(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    // min(v, −v) on unsigned bytes equals magnitude(v); for example min(200, 56) = 56. SAD against
    // zero then sums each group of eight bytes into one 64-bit half.
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

inline unsigned total(__m128i sums) {
    return unsigned(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// candidates[0] is never filled, because filter 0 (None) uses the row itself. The other four
// buffers are sized once and reused for every row a worker filters.
struct RowFilter {
    std::size_t length;
    std::size_t bpp;
    std::array<std::vector<std::uint8_t>, 5> candidates;

    RowFilter(std::size_t rowBytes, int bytesPerPixel) : length(rowBytes), bpp(std::size_t(bytesPerPixel)) {
        for (auto& c : candidates) c.resize(rowBytes);
    }

    // Writes the filter type and the filtered row to `out` (length + 1 bytes).
    void filter(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out) {
        // Computes all four filtered forms and the five cost sums in one pass, then keeps the
        // cheapest form.
        std::uint8_t* sub = candidates[1].data();
        std::uint8_t* up = candidates[2].data();
        std::uint8_t* avg = candidates[3].data();
        std::uint8_t* pae = candidates[4].data();
        const std::size_t b = bpp, n = length;
        std::array<unsigned, 5> sums{};
        auto one = [&](std::size_t i) {
            const int left = i >= b ? row[i - b] : 0, corner = i >= b ? prev[i - b] : 0;
            sub[i] = std::uint8_t(row[i] - left);
            up[i] = std::uint8_t(row[i] - prev[i]);
            avg[i] = std::uint8_t(row[i] - ((left + prev[i]) >> 1));
            pae[i] = std::uint8_t(row[i] - paethPredictor(left, prev[i], corner));
            sums[0] += magnitude(row[i]);
            sums[1] += magnitude(sub[i]);
            sums[2] += magnitude(up[i]);
            sums[3] += magnitude(avg[i]);
            sums[4] += magnitude(pae[i]);
        };
        std::size_t i = 0;
        // The first bpp bytes take the scalar path, where left and corner are zero. The vector
        // loop loads from row + i − b, so it may only start once i ≥ b.
        for (; i < b && i < n; ++i) one(i);
#if defined(__SSE2__)
        __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0, s4 = s0;
        const __m128i lowBit = _mm_set1_epi8(1);
        auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        auto store = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
        // Stops while a full 16 bytes remain, so no load or store passes the row's end; the scalar
        // loop below finishes the tail.
        for (; i + 16 <= n; i += 16) {
            const __m128i r = load(row + i), l = load(row + i - b), a = load(prev + i), c = load(prev + i - b);
            // floor((l + a) / 2): the rounded-up average less the carry of an odd sum
            const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(l, a), _mm_and_si128(_mm_xor_si128(l, a), lowBit));
            const __m128i vs = _mm_sub_epi8(r, l), vu = _mm_sub_epi8(r, a), va = _mm_sub_epi8(r, mean);
            const __m128i vp = paethResidual16(r, l, a, c);
            store(sub + i, vs);
            store(up + i, vu);
            store(avg + i, va);
            store(pae + i, vp);
            // s0 sums the unfiltered bytes, which are the cost of filter None.
            s0 = _mm_add_epi64(s0, magnitudes16(r));
            s1 = _mm_add_epi64(s1, magnitudes16(vs));
            s2 = _mm_add_epi64(s2, magnitudes16(vu));
            s3 = _mm_add_epi64(s3, magnitudes16(va));
            s4 = _mm_add_epi64(s4, magnitudes16(vp));
        }
        sums[0] += total(s0);
        sums[1] += total(s1);
        sums[2] += total(s2);
        sums[3] += total(s3);
        sums[4] += total(s4);
#endif
        for (; i < n; ++i) one(i);
        // min_element returns the first of equal minima, so ties go to the lower filter type, with
        // None first.
        const auto best = std::size_t(std::min_element(sums.begin(), sums.end()) - sums.begin());
        out[0] = std::uint8_t(best);
        std::memcpy(out + 1, best == 0 ? row : candidates[best].data(), length);
    }
};

// ANDs the alpha bytes of each row, 64 rows per task. Once any row is found not fully opaque, the
// other tasks stop at their next row check. An image with no rows counts as opaque.
bool isOpaque(const Image& image) {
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

std::vector<std::uint8_t> encodePNG(const Image& source) {
    // Fails on a null image before any conversion or allocation is attempted.
    if (source.isNull()) fail(Kind::encodingFailed, "There is no image to encode.");
    // An empty result from toEightBit is reported as running out of memory.
    const auto eightBit = source.toEightBit();
    if (!eightBit) fail(Kind::outOfMemory, "Not enough memory to encode the image.");
    const Image& image = *eightBit;
    const int width = image.width(), height = image.height();
    const bool opaque = isOpaque(image);
    // Opaque images are written as RGB, at three bytes per pixel.
    const int bpp = opaque ? 3 : 4;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bpp);
    // Each stored row is one filter-type byte followed by the row. A 100-pixel RGBA row is 400
    // bytes with a stride of 401.
    const std::size_t stride = rowBytes + 1;
    const std::size_t filteredSize = stride * std::size_t(height);

    // From the store: pages a render just gave back, not fresh ones the kernel must clear.
    std::optional<PixelStore::Lease> lease = PixelStore::shared().lease(filteredSize);
    if (!lease) fail(Kind::outOfMemory, "Not enough memory to encode the image.");
    std::uint8_t* const filtered = (*lease)->data;
    // Bands of 32 rows are filtered independently. Up, Average and Paeth need the row above in its
    // stored form, so each band rebuilds it by unpremultiplying row begin − 1. The image's first
    // row keeps the all-zero row PNG defines. Each band writes only its own rows at y × stride, so
    // bands never overlap.
    RenderPool::shared().parallelFor(height, 32, [&](int begin, int end) {
        std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes);
        RowFilter filter(rowBytes, bpp);
        if (begin > 0) unpremultiplyRow(image.row(begin - 1), previous.data(), width, opaque);
        for (int y = begin; y < end; ++y) {
            unpremultiplyRow(image.row(y), current.data(), width, opaque);
            filter.filter(current.data(), previous.data(), filtered + std::size_t(y) * stride);
            // Swapping turns this row into the next row's previous row without copying it.
            std::swap(previous, current);
        }
    });

    std::vector<std::uint8_t> compressed = zlibCompressInParallel({filtered, filteredSize}, stride, compressionLevel);
    const std::size_t compressedSize = compressed.size();
    // The filtered rows are not needed once compression has produced its own vector, so the lease
    // ends before the file is assembled.
    lease.reset();
    // An empty result from the compressor is treated as failure.
    if (compressedSize == 0) fail(Kind::encodingFailed, "The PNG encoder failed.");

    // The fixed eight-byte PNG signature.
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The fixed chunks add 79 bytes beyond the compressed data, and each IDAT adds 12, so this
    // reserve covers the usual single-chunk case.
    file.reserve(compressedSize + 128);
    std::uint8_t header[13] = {};
    // Width and height are stored big-endian. Bytes 10 to 12 stay zero: deflate compression, the
    // standard filter method, and no interlacing.
    for (int i = 0; i < 4; ++i) {
        header[i] = std::uint8_t(std::uint32_t(width) >> (24 - 8 * i));
        header[4 + i] = std::uint8_t(std::uint32_t(height) >> (24 - 8 * i));
    }
    header[8] = 8;                  // bits per component
    header[9] = opaque ? 2 : 6;     // RGB or RGBA
    putChunk(file, "IHDR", header, sizeof header);
    // An sRGB chunk with rendering intent 0, which is perceptual.
    const std::uint8_t perceptual = 0;
    putChunk(file, "sRGB", &perceptual, 1);
    // 72 pixels per inch, one pixel per point.
    const std::uint8_t density[9] = {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1};
    // 0x0B13 is 2835 pixels per metre, and the final unit byte 1 means metres.
    putChunk(file, "pHYs", density, sizeof density);
    // For example, 2.5 GiB of compressed data becomes three IDAT chunks of 1, 1 and 0.5 GiB, which
    // together form one continuous zlib stream.
    for (std::size_t at = 0; at < compressedSize; at += maximumChunkData)
        putChunk(file, "IDAT", compressed.data() + at, std::min(maximumChunkData, compressedSize - at));
    // IEND carries no data, only its length, type and CRC.
    putChunk(file, "IEND", nullptr, 0);
    return file;
}

}  // namespace pelmora::platform::codec
