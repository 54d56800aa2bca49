#include "platform/image/PixelStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

// The plain allocation functions of this test program, so that a test can make one chosen
// allocation on its own thread fail. Aligned ones are left to the library.
namespace {
thread_local int allocationsUntilFailure = 0;  // 0: none fails

void* allocateOrFail(std::size_t bytes) {
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}
}  // namespace

void* operator new(std::size_t bytes) {
    if (void* p = allocateOrFail(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrFail(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrFail(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace pelmora::platform {
namespace {

constexpr std::size_t kBig = std::size_t(8) << 20;  // kept after release (and mapped)

TEST(PixelStore, ReleasedBlocksServeTheNextLeaseOfASimilarSize) {
    PixelStore store(std::size_t(64) << 20);
    std::uint8_t* first = nullptr;
    {
        auto lease = store.lease(kBig);
        ASSERT_TRUE(lease);
        first = (*lease)->data;
        std::memset(first, 7, kBig);  // the whole block is usable
        EXPECT_EQ(store.retainedBytes(), 0u);
    }
    EXPECT_EQ(store.retainedBytes(), kBig);
    // Much smaller requests do not take the big block; a similar one does.
    auto small = store.lease(kBig / 4);
    ASSERT_TRUE(small);
    EXPECT_NE((*small)->data, first);
    auto similar = store.lease(kBig - 4096);
    ASSERT_TRUE(similar);
    EXPECT_EQ((*similar)->data, first);
    EXPECT_EQ(store.retainedBytes(), 0u);
}

TEST(PixelStore, KeepsNoMoreThanItsLimitAndNothingSmall) {
    PixelStore store(2 * kBig);
    {
        auto a = store.lease(kBig), b = store.lease(kBig), c = store.lease(kBig);
        auto tiny = store.lease(1000);
        ASSERT_TRUE(a && b && c && tiny);
    }
    EXPECT_EQ(store.retainedBytes(), 2 * kBig);
}

TEST(PixelStore, ARetentionKeepsTheBlocksOfOneBandForTheNextUntilItEnds) {
    PixelStore store(2 * kBig);
    std::uint8_t* firstBand[4] = {};
    {
        const auto retention = store.retainUpTo(8 * kBig);
        {
            std::optional<PixelStore::Lease> band[4];
            for (int i = 0; i < 4; ++i) {
                band[i] = store.lease(kBig);
                ASSERT_TRUE(band[i]);
                firstBand[i] = (*band[i])->data;
            }
        }
        EXPECT_EQ(store.retainedBytes(), 4 * kBig) << "more than the usual limit is kept";
        {
            // The next band, of the same sizes, is served from those blocks alone.
            std::optional<PixelStore::Lease> band[4];
            for (auto& lease : band) {
                lease = store.lease(kBig);
                ASSERT_TRUE(lease);
                EXPECT_NE(std::find(std::begin(firstBand), std::end(firstBand), (*lease)->data), std::end(firstBand));
            }
            EXPECT_EQ(store.retainedBytes(), 0u);
        }
        EXPECT_EQ(store.retainedBytes(), 4 * kBig);
        // A lease none of them fits first lets go of those beyond half the usual limit.
        auto larger = store.lease(3 * kBig);
        ASSERT_TRUE(larger);
        EXPECT_EQ(store.retainedBytes(), kBig);
    }
    EXPECT_LE(store.retainedBytes(), 2 * kBig);
    {
        const auto retention = store.retainUpTo(8 * kBig);
        auto a = store.lease(kBig), b = store.lease(kBig), c = store.lease(kBig);
        ASSERT_TRUE(a && b && c);
    }
    EXPECT_EQ(store.retainedBytes(), 2 * kBig) << "once it ends the usual limit holds again";
}

TEST(PixelStore, AnImageOverALeaseHoldsItUntilTheLastCopyGoes) {
    PixelStore& store = PixelStore::shared();
    const int w = 1024, h = 1024;  // 4 MiB: kept by the store once released
    auto lease = store.lease(std::size_t(w) * h * 4);
    ASSERT_TRUE(lease);
    std::uint8_t* data = (*lease)->data;
    for (int i = 0; i < w * h; ++i) std::memcpy(data + i * 4, "\x10\x20\x30\x40", 4);
    std::optional<Image> image = PixelStore::imageOver(std::move(*lease), w, h, w * 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->qImage().constBits(), data) << "no copy was made";
    EXPECT_EQ(image->pixel(1023, 1023), (Pixel8{0x10, 0x20, 0x30, 0x40}));
    const std::size_t before = store.retainedBytes();
    Image copy = *image;
    image.reset();
    EXPECT_EQ(store.retainedBytes(), before) << "a copy still uses the pixels";
    EXPECT_EQ(copy.pixel(0, 0), (Pixel8{0x10, 0x20, 0x30, 0x40}));
    copy = Image();
    EXPECT_GE(store.retainedBytes(), before + std::size_t(w) * h * 4);
}

// Decoders write into such images: rows laid out as QImage lays out its own (padded to 32
// bits), written through scanLine without a copy, and the block back in the store after.
TEST(PixelStore, ANewQImageTakesItsBlockFromTheStoreAndGivesItBack) {
    struct Case {
        QImage::Format format;
        int width;
        qsizetype bytesPerLine;
    };
    for (const Case& c : {Case{QImage::Format_RGBA8888_Premultiplied, 1500, 6000},
                          Case{QImage::Format_RGB888, 1501, 4504}, Case{QImage::Format_RGBA64, 700, 5600}}) {
        SCOPED_TRACE(int(c.format));
        PixelStore& store = PixelStore::shared();
        const int height = 1000;
        std::size_t during = 0;
        {
            QImage image = PixelStore::newQImage(c.width, height, c.format);
            during = store.retainedBytes();
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.format(), c.format);
            EXPECT_EQ(image.bytesPerLine(), c.bytesPerLine);
            const uchar* bits = image.constBits();
            std::memset(image.scanLine(height - 1), 0x5a, std::size_t(c.bytesPerLine));
            EXPECT_EQ(image.constBits(), bits) << "written in place";
            EXPECT_EQ(image.constScanLine(height - 1)[c.bytesPerLine - 1], 0x5a);
        }
        EXPECT_GE(store.retainedBytes(), during + std::size_t(c.bytesPerLine) * height);
    }
    EXPECT_TRUE(PixelStore::newQImage(0, 10, QImage::Format_RGB888).isNull());
    EXPECT_TRUE(PixelStore::newQImage(10, 10, QImage::Format_Invalid).isNull());
}

TEST(PixelStore, AnAllocationFailureWhileHandingOutALeaseLeavesNoBlockBehind) {
    // Each step of making the lease that allocates fails in turn: the first, then the second.
    for (int failing = 1; failing <= 2; ++failing) {
        SCOPED_TRACE(failing);
        PixelStore store(std::size_t(64) << 20);
        allocationsUntilFailure = failing;
        std::optional<PixelStore::Lease> failed = store.lease(kBig);
        const bool failedAsInjected = allocationsUntilFailure == 0;
        allocationsUntilFailure = 0;
        ASSERT_TRUE(failedAsInjected);
        EXPECT_FALSE(failed);
        ASSERT_EQ(store.retainedBytes(), 0u) << "a block given back and freed as well";

        auto next = store.lease(kBig);
        ASSERT_TRUE(next);
        std::memset((*next)->data, 1, kBig);  // a freed block here would be caught
    }
}

}  // namespace
}  // namespace pelmora::platform
