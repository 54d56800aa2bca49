/*
 * Compresses a buffer into one zlib stream by deflating row-aligned pieces at once on the render
 * pool and joining them. Each piece's raw deflate output is scanned by findStreamEnd, which walks
 * block headers and Huffman codes through BitReader and HuffmanTable without producing output, to
 * find the final block's BFINAL bit and the bit where the data ends. makeContinuable clears that
 * bit and appends an empty stored block, so the next piece starts on a byte boundary; the last
 * piece keeps its final flag. The pieces follow a zlib header and are closed by the Adler-32 of
 * the whole input. If any piece cannot be scanned, the whole input is compressed in one call
 * instead.
 */
#include "platform/codecs/ParallelDeflate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>

#include <libdeflate.h>

#include "platform/codecs/ImageCodecs.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform {

namespace deflate {

namespace {

// Reads bits least significant first, as deflate stores them; reading past the end gives
// zeros and sets `overrun`, which the caller checks once per symbol.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

    // Refills first, so at least 57 bits are buffered before masking; no count used here exceeds
    // 16.
    std::uint32_t peek(int count) {
        refill();
        return std::uint32_t(buffer_ & ((std::uint64_t(1) << count) - 1));
    }
    // Does not refill: each call follows a peek or read that left far more bits buffered than the
    // at most 15 skipped.
    void skip(int count) {
        buffer_ >>= count;
        available_ -= count;
        position_ += std::size_t(count);
    }
    std::uint32_t read(int count) {
        if (count == 0) return 0;
        const std::uint32_t v = peek(count);
        skip(count);
        return v;
    }
    // For example, at position 19 this skips 5 bits to 24; at 24 it skips none.
    void alignToByte() { skip(int((8 - position_ % 8) % 8)); }
    std::size_t position() const { return position_; }
    // True once bits beyond the data were consumed, which means some of them were the zero fill.
    bool overrun() const { return position_ > 8 * data_.size(); }
    // Skips a stored block's bytes; only called on a byte boundary.
    void jump(std::size_t bits) {
        // Drops the read-ahead buffer so the next refill starts at the byte under position_. The
        // position may pass the end, and overrun() then reports it.
        position_ += bits;
        buffer_ = 0;
        available_ = 0;
        next_ = position_ / 8;
    }

private:
    void refill() {
        // Adds whole bytes while at most 56 bits are held, so available_ ends between 57 and 64
        // and no shifted byte loses bits off the top.
        while (available_ <= 56) {
            const std::uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
            ++next_;
            buffer_ |= byte << available_;
            available_ += 8;
        }
    }

    std::span<const std::uint8_t> data_;
    std::uint64_t buffer_ = 0;
    int available_ = 0;
    std::size_t next_ = 0;
    std::size_t position_ = 0;
};

constexpr int maximumCodeLength = 15;

// A full lookup over as many bits as the longest code has: entry = symbol << 4 | code
// length; 0 means no code.
class HuffmanTable {
public:
    // Builds canonical codes. Example: lengths {2,1,3,3} for symbols 0..3 give symbol 1 code 0,
    // symbol 0 code 10, symbols 2 and 3 codes 110 and 111, with bits_ = 3. Returns false if a
    // length has more codes than it can hold. Lengths must be at most 15.
    bool build(const std::uint8_t* lengths, int count) {
        std::array<int, maximumCodeLength + 1> perLength{};
        for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
        // Unused symbols must not shift the first code of any real length.
        perLength[0] = 0;
        // Stays 1 when no symbol has a code, so decode then finds only zero entries.
        bits_ = 1;
        for (int len = 1; len <= maximumCodeLength; ++len)
            if (perLength[std::size_t(len)]) bits_ = len;
        std::array<int, maximumCodeLength + 2> next{};
        int code = 0;
        for (int len = 1; len <= maximumCodeLength; ++len) {
            // In the example: length 1 starts at 0, length 2 at (0+1)<<1 = 2, length 3 at (2+1)<<1
            // = 6.
            code = (code + perLength[std::size_t(len - 1)]) << 1;
            next[std::size_t(len)] = code;
        }
        std::fill(entries_.begin(), entries_.begin() + (1 << bits_), 0);
        for (int symbol = 0; symbol < count; ++symbol) {
            const int len = lengths[symbol];
            if (len == 0) continue;
            const int c = next[std::size_t(len)]++;
            if (c >= (1 << len)) return false;  // over-subscribed
            int reversed = 0;
            // Deflate sends code bits most significant first, but BitReader hands them out least
            // significant first, so 110 becomes 011.
            for (int b = 0; b < len; ++b) reversed |= ((c >> b) & 1) << (len - 1 - b);
            // Fills every index whose low len bits match. With bits_ = 3, the 1-bit code 0 fills
            // 0, 2, 4 and 6.
            for (int fill = reversed; fill < (1 << bits_); fill += 1 << len)
                entries_[std::size_t(fill)] = std::uint16_t(symbol << 4 | len);
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern with no code.
    int decode(BitReader& in) const {
        // Looks up bits_ bits but consumes only the matched code's length. Patterns left unfilled
        // by an incomplete code give 0.
        const std::uint16_t e = entries_[in.peek(bits_)];
        if (e == 0) return -1;
        in.skip(e & 15);
        return e >> 4;
    }

private:
    int bits_ = 1;
    // 32768 entries of two bytes, which is why findStreamEnd keeps its tables on the heap.
    std::array<std::uint16_t, 1 << maximumCodeLength> entries_;
};

// Extra bits for length symbols 257 to 285; 285 has none.
constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Reads a dynamic block's header: the code-length code, then the run-length coded lengths of both
// alphabets, into the two tables.
bool readDynamicTables(BitReader& in, HuffmanTable& literals, HuffmanTable& distances) {
    const int literalCount = int(in.read(5)) + 257;
    const int distanceCount = int(in.read(5)) + 1;
    const int codeLengthCount = int(in.read(4)) + 4;
    // Deflate allows at most 286 literal/length and 30 distance codes.
    if (literalCount > 286 || distanceCount > 30) return false;
    static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::uint8_t codeLengths[19] = {};
    // Code lengths not sent stay zero.
    for (int i = 0; i < codeLengthCount; ++i) codeLengths[order[i]] = std::uint8_t(in.read(3));
    HuffmanTable lengthCode;
    if (!lengthCode.build(codeLengths, 19)) return false;
    std::uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 0 || in.overrun()) return false;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        int repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16) {
            // A repeat of the previous length needs a previous length.
            if (i == 0) return false;
            value = lengths[i - 1];
            // Symbol 16 repeats the previous length 3–6 times, 17 gives 3–10 zeros, and 18 gives
            // 11–138 zeros.
            repeat = 3 + int(in.read(2));
        } else if (symbol == 17) {
            repeat = 3 + int(in.read(3));
        } else {
            repeat = 11 + int(in.read(7));
        }
        // A run may cross from literal into distance lengths, as both share one array, but not
        // past their total.
        if (i + repeat > total) return false;
        while (repeat--) lengths[i++] = value;
    }
    // Without a code for the end-of-block symbol, the block could never end.
    if (lengths[256] == 0) return false;
    return literals.build(lengths, literalCount) && distances.build(lengths + literalCount, distanceCount);
}

// Walks one block's codes up to end-of-block, skipping extra bits instead of using their values.
// Because nothing is output, distances are not checked against earlier data.
bool walkCodes(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0 || in.overrun()) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        const int index = symbol - 257;
        // Rejects symbols 286 and 287, which only the fixed table can yield.
        if (index >= 29) return false;
        in.skip(lengthExtra[index]);
        const int distance = distances.decode(in);
        // Rejects distance symbols 30 and 31, which only the fixed table can yield.
        if (distance < 0 || distance >= 30) return false;
        in.skip(distanceExtra[distance]);
    }
}

}  // namespace

// Reads blocks until one with BFINAL set. Every block type is checked as it is read, and any
// invalid header, code or overrun yields nothing.
std::optional<StreamEnd> findStreamEnd(std::span<const std::uint8_t> stream) {
    BitReader in(stream);
    auto literals = std::make_unique<HuffmanTable>();
    auto distances = std::make_unique<HuffmanTable>();
    auto fixedLiterals = std::make_unique<HuffmanTable>();
    auto fixedDistances = std::make_unique<HuffmanTable>();
    bool fixedBuilt = false;
    for (;;) {
        // The bit position of this block's BFINAL bit, returned if this block is the last.
        const std::size_t header = in.position();
        const bool final = in.read(1) != 0;
        const std::uint32_t type = in.read(2);
        if (type == 0) {
            in.alignToByte();
            const std::uint32_t length = in.read(16);
            const std::uint32_t check = in.read(16);
            // NLEN must be LEN's one's complement.
            if ((length ^ 0xFFFF) != check) return std::nullopt;
            in.jump(8 * std::size_t(length));
        } else if (type == 1) {
            // The fixed tables are built on the first fixed block and reused for later ones.
            if (!fixedBuilt) {
                std::uint8_t lengths[288];
                std::fill(lengths, lengths + 144, 8);
                std::fill(lengths + 144, lengths + 256, 9);
                std::fill(lengths + 256, lengths + 280, 7);
                std::fill(lengths + 280, lengths + 288, 8);
                std::uint8_t distanceLengths[30];
                std::fill(distanceLengths, distanceLengths + 30, 5);
                fixedLiterals->build(lengths, 288);
                fixedDistances->build(distanceLengths, 30);
                fixedBuilt = true;
            }
            if (!walkCodes(in, *fixedLiterals, *fixedDistances)) return std::nullopt;
        } else if (type == 2) {
            if (!readDynamicTables(in, *literals, *distances)) return std::nullopt;
            if (!walkCodes(in, *literals, *distances)) return std::nullopt;
        } else {
            return std::nullopt;
        }
        // Catches a stored block that jumps past the data, as well as codes that consumed the zero
        // fill.
        if (in.overrun()) return std::nullopt;
        if (final) return StreamEnd{header, in.position()};
    }
}

}  // namespace deflate

namespace {

// For example, 0x12345678 is appended as 12 34 56 78.
void appendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

std::vector<std::uint8_t> rawDeflate(std::span<const std::uint8_t> data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor) codec::fail(ImageIOError::Kind::outOfMemory, "Not enough memory to compress the image.");
    // Room for the worst case, not zeroed: only the bytes written are kept.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, data.size());
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bound]);
    const std::size_t size =
        buffer ? libdeflate_deflate_compress(compressor, data.data(), data.size(), buffer.get(), bound) : 0;
    libdeflate_free_compressor(compressor);
    // An unallocated buffer also ends here, reported as a compression failure.
    if (size == 0) codec::fail(ImageIOError::Kind::encodingFailed, "The compressor failed.");
    // A few spare bytes for the block that makes the piece continuable.
    std::vector<std::uint8_t> out;
    // The five spare bytes cover the most makeContinuable appends: one zero byte plus LEN and
    // NLEN.
    out.reserve(size + 5);
    out.assign(buffer.get(), buffer.get() + size);
    return out;
}

// Turns a complete raw deflate stream into one that goes on: its final block is marked as
// not final, and an empty stored block brings it to a byte boundary, as a sync flush does.
bool makeContinuable(std::vector<std::uint8_t>& piece) {
    const auto end = deflate::findStreamEnd(piece);
    // The data must end in the last byte. For example, endBit = 8·size − 3 gives (endBit+7)/8 =
    // size.
    if (!end || (end->endBit + 7) / 8 != piece.size()) return false;
    // Clears the BFINAL bit at its position, counting bits from the least significant end of each
    // byte.
    piece[end->finalBlockBit / 8] &= std::uint8_t(~(1u << (end->finalBlockBit % 8)));
    // For example, endBit = 8·size − 5 leaves 5 spare bits, enough for the 3-bit header; with 2
    // spare bits a zero byte is added.
    const std::size_t padding = 8 * piece.size() - end->endBit;
    // The stored block's three header bits are zeros: in the padding when it has room,
    // otherwise in one more zero byte. Then LEN 0 and NLEN 0xFFFF.
    if (padding < 3) piece.push_back(0);
    piece.insert(piece.end(), {0, 0, 0xFF, 0xFF});
    return true;
}

}  // namespace

// Cuts data into pieces of whole units, deflates them in parallel, and returns a complete zlib
// stream. Input shorter than one unit, or unit 0, is compressed as a single piece.
std::vector<std::uint8_t> zlibCompressInParallel(std::span<const std::uint8_t> data, std::size_t unit, int level) {
    const std::size_t units = unit ? data.size() / unit : 0;
    // One more than the pool's thread count.
    const std::size_t workers = std::size_t(RenderPool::shared().threadCount()) + 1;
    // A few pieces per thread balance uneven content; each keeps enough data that the
    // matches lost at the cuts do not count.
    constexpr std::size_t minimumPieceBytes = std::size_t(1) << 20;
    // For example, 1000 units of 4000 bytes with 8 workers: ceil(1000/16) = 63 units, raised to
    // ceil(1048576/4000) = 263, giving 4 pieces.
    std::size_t pieceUnits = std::max<std::size_t>(1, (units + 2 * workers - 1) / (2 * workers));
    pieceUnits = std::max(pieceUnits, (minimumPieceBytes + unit - 1) / std::max<std::size_t>(unit, 1));
    const std::size_t pieceCount = units ? (units + pieceUnits - 1) / pieceUnits : 1;

    std::vector<std::vector<std::uint8_t>> pieces(pieceCount);
    std::atomic<bool> failed{false};
    // Each piece writes only its own slot; failed is atomic because several workers may set it.
    RenderPool::shared().parallelFor(int(pieceCount), 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const std::size_t from = std::size_t(i) * pieceUnits * unit;
            // The last piece runs to the end of data, taking any bytes past the last whole unit.
            const std::size_t to = i + 1 == int(pieceCount) ? data.size() : std::min(data.size(), from + pieceUnits * unit);
            auto& piece = pieces[std::size_t(i)];
            piece = rawDeflate(data.subspan(from, to - from), level);
            // The last piece keeps its final block, which ends the joined stream.
            if (i + 1 < int(pieceCount) && !makeContinuable(piece)) failed = true;
        }
    });

    // 0x789C is a multiple of 31, as the zlib header check requires.
    std::vector<std::uint8_t> stream = {0x78, 0x9C};  // zlib header: deflate, 32 KB window
    if (!failed) {
        // Six bytes for the two header bytes and the four checksum bytes.
        std::size_t total = 6;
        for (const auto& p : pieces) total += p.size();
        stream.reserve(total);
        for (const auto& p : pieces) stream.insert(stream.end(), p.begin(), p.end());
    } else {
        // Never expected: libdeflate's own output could not be read back. One piece then.
        const auto whole = rawDeflate(data, level);
        stream.insert(stream.end(), whole.begin(), whole.end());
    }
    // The zlib trailer: Adler-32 of all the input, starting from 1, in big-endian order.
    appendBigEndian32(stream, std::uint32_t(libdeflate_adler32(1, data.data(), data.size())));
    return stream;
}

}  // namespace pelmora::platform
