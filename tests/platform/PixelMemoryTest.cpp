/*
 * Tests a pool that hands out pixel blocks under a byte limit for cached memory. A released large
 * block is kept and given back to a later request of a close size. The cache evicts its oldest
 * blocks to stay within the limit. Tiny and empty requests leave the cache untouched, and bitmaps
 * built on a recycled block still read as zero.
 */
#include "platform/PixelMemory.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/Image.h"

namespace pelmora::platform {
namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

TEST(PixelMemory, ReusesReleasedLargeBlocksThatFit) {
    PixelMemory memory(64 * MiB);
    auto first = memory.acquire(10 * MiB);
    ASSERT_TRUE(first.data);
    EXPECT_GE(first.capacity, 10 * MiB);
    std::memset(first.data, 1, 10 * MiB);
    memory.release(first);
    EXPECT_EQ(memory.cachedBytes(), first.capacity);

    // Much smaller requests do not take a big block; a close size does.
    auto small = memory.acquire(3 * MiB);
    EXPECT_NE(small.data, first.data);
    // 9 MiB + 1 is close enough to the cached 10 MiB block to take it, unlike 3 MiB, so the cache
    // ends empty.
    auto again = memory.acquire(9 * MiB + 1);
    EXPECT_EQ(again.data, first.data);
    EXPECT_EQ(memory.cachedBytes(), 0u);
    memory.release(small);
    memory.release(again);
}

TEST(PixelMemory, KeepsTheCacheWithinItsLimitDroppingTheOldest) {
    PixelMemory memory(8 * MiB);
    // Three 4 MiB blocks make 12 MiB, more than the 8 MiB limit, so releasing all three must evict
    // one of them.
    auto a = memory.acquire(4 * MiB), b = memory.acquire(4 * MiB), c = memory.acquire(4 * MiB);
    memory.release(a);
    memory.release(b);
    memory.release(c);
    EXPECT_EQ(memory.cachedBytes(), 8 * MiB);
    // a was released first and went; the newest ones remain.
    auto x = memory.acquire(4 * MiB), y = memory.acquire(4 * MiB);
    // Either order is accepted: only which blocks survived is checked, not which one is handed out
    // first.
    EXPECT_TRUE((x.data == c.data && y.data == b.data) || (x.data == b.data && y.data == c.data));
    memory.release(x);
    memory.release(y);
    memory.purge();
    EXPECT_EQ(memory.cachedBytes(), 0u);
}

TEST(PixelMemory, SmallAndEmptyRequests) {
    PixelMemory memory(8 * MiB);
    EXPECT_EQ(memory.acquire(0).data, nullptr);
    auto tiny = memory.acquire(100);
    ASSERT_TRUE(tiny.data);
    memory.release(tiny);
    EXPECT_EQ(memory.cachedBytes(), 0u);
    // Releasing a default, empty handle is expected to do nothing.
    memory.release({});
}

TEST(PixelMemory, RecycledBitmapsStillStartTransparent) {
    for (int round = 0; round < 3; ++round) {
        auto buffer = ImageBuffer::make(700, 500);
        ASSERT_TRUE(buffer);
        for (int y = 0; y < buffer->height(); ++y) {
            const std::uint8_t* row = buffer->row(y);
            for (int i = 0; i < 4 * buffer->width(); ++i) ASSERT_EQ(row[i], 0) << round;
        }
        // Every byte is set to 0xFF, so a recycled block would show through in the next round's
        // zero check unless reused blocks are cleared.
        std::memset(buffer->row(0), 0xFF, std::size_t(buffer->bytesPerLine()) * 500);
        Image frozen = std::move(*buffer).freeze();
        Image copy = frozen;  // the block returns only when the last copy goes
        EXPECT_EQ(copy.pixel(699, 499).a, 255);
    }
}

}  // namespace
}  // namespace pelmora::platform
