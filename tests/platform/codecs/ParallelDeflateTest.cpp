#include "platform/codecs/ParallelDeflate.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

namespace pelmora::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Data with long runs, repeats from far back and noise: every kind of deflate block.
Bytes mixedData(std::size_t size, std::uint32_t seed) {
    Bytes data(size);
    std::uint32_t s = seed;
    for (std::size_t i = 0; i < size; ++i) {
        s = s * 1664525u + 1013904223u;
        const std::size_t region = ((i / 70000 + seed) * 2654435761u >> 7) % 4;
        if (region == 0) data[i] = std::uint8_t(i / 5000);                      // runs
        else if (region == 1) data[i] = std::uint8_t(s >> 24);                  // noise
        else if (region == 2 && i >= 40000) data[i] = data[i - 40000 + (i % 7)];              // distant repeats
        else data[i] = std::uint8_t("the quick brown fox "[i % 20] + (s >> 31)); // text-like
    }
    return data;
}

Bytes inflateWithZlib(const Bytes& stream, std::size_t expected) {
    Bytes out(expected + 1);
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, stream.data(), uLong(stream.size())) != Z_OK) return {};
    out.resize(size);
    return out;
}

TEST(ParallelDeflate, JoinedPiecesAreOneValidZlibStream) {
    struct Case { std::size_t size; std::size_t unit; int level; };
    for (const Case c : {Case{5'000'000, 3841, 1}, Case{4'200'000, 1, 4}, Case{3'000'001, 1000, 6},
                         Case{2'500'000, 12001, 12}, Case{100, 10, 4}, Case{0, 1, 4}}) {
        const Bytes data = mixedData(c.size, std::uint32_t(c.size));
        const Bytes stream = zlibCompressInParallel(data, c.unit, c.level);
        EXPECT_EQ(inflateWithZlib(stream, data.size()), data) << c.size << " at level " << c.level;
    }
    // Many joins, so every amount of padding after a piece's last block occurs.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const Bytes data = mixedData(2'000'000 + seed * 100'003, seed);
        EXPECT_EQ(inflateWithZlib(zlibCompressInParallel(data, 1, 1), data.size()), data) << seed;
    }
}

TEST(ParallelDeflate, FindsTheEndOfEveryBlockType) {
    const Bytes data = mixedData(400'000, 7);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
        for (int level : {0, 1, 9}) {
            z_stream z{};
            ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
            Bytes raw(deflateBound(&z, uLong(data.size())));
            z.next_in = const_cast<Bytef*>(data.data());
            z.avail_in = uInt(data.size());
            z.next_out = raw.data();
            z.avail_out = uInt(raw.size());
            ASSERT_EQ(::deflate(&z, Z_FINISH), Z_STREAM_END);
            raw.resize(raw.size() - z.avail_out);
            deflateEnd(&z);
            const auto end = deflate::findStreamEnd(raw);
            ASSERT_TRUE(end) << strategy << "/" << level;
            // The data ends in the last byte, and the final block's header bit is set.
            EXPECT_GT(end->endBit, 8 * (raw.size() - 1));
            EXPECT_LE(end->endBit, 8 * raw.size());
            EXPECT_TRUE(raw[end->finalBlockBit / 8] >> (end->finalBlockBit % 8) & 1);
        }
    }
    // Damaged streams are refused rather than walked past their end.
    EXPECT_FALSE(deflate::findStreamEnd(Bytes{}));
    EXPECT_FALSE(deflate::findStreamEnd(Bytes{0x07}));  // reserved block type
    EXPECT_FALSE(deflate::findStreamEnd(Bytes{0x01, 0x05, 0x00, 0x00, 0x00}));  // stored length check fails
}

}  // namespace
}  // namespace pelmora::platform
