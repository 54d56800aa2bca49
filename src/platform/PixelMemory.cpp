/*
 * Hands out bitmap memory in two tiers: requests below largeBlock use malloc and free, and larger
 * ones get anonymous mappings rounded up to 2 MiB and marked for huge pages. Released large blocks
 * go to the front of a mutex-guarded list. Acquire takes the first block that fits, newest first,
 * and release drops the oldest once the total passes the limit. A block's capacity alone picks its
 * tier on release, so a block must come back with the capacity acquire gave it.
 */
#include "platform/PixelMemory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace pelmora::platform {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t granule) {
    // Example: 5 MiB + 1 byte with a 2 MiB granule rounds up to 6 MiB, three huge pages.
    return (bytes + granule - 1) / granule * granule;
}

// A cached block serves a request when it wastes at most a quarter of itself.
bool fits(std::size_t capacity, std::size_t bytes) {
    // Example: an 8 MiB block serves requests from 6 MiB to 8 MiB, while a 5 MiB request would
    // waste 3 MiB, more than 2 MiB.
    return capacity >= bytes && capacity - bytes <= capacity / 4;
}

}  // namespace

PixelMemory::PixelMemory(std::size_t cacheLimit) : cacheLimit_(cacheLimit) {}

PixelMemory::~PixelMemory() { purge(); }

PixelMemory& PixelMemory::shared() {
    // Enough for a few export-sized bitmaps; intentionally never destroyed, since bitmaps
    // may still be released while the process exits.
    static auto* memory = new PixelMemory(std::size_t(512) << 20);
    return *memory;
}

PixelMemory::Block PixelMemory::acquire(std::size_t bytes) {
    if (bytes == 0) return {};
    if (bytes < largeBlock) {
        void* data = std::malloc(bytes);
        return data ? Block{data, bytes} : Block{};
    }
    {
        std::lock_guard lock(mutex_);
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (fits(it->capacity, bytes)) {
                Block block = *it;
                cachedBytes_ -= block.capacity;
                cache_.erase(it);
                return block;
            }
        }
    }
    const std::size_t capacity = roundUp(bytes, hugePage);
    void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return {};
    madvise(data, capacity, MADV_HUGEPAGE);
    return {data, capacity};
}

void PixelMemory::release(Block block) {
    if (!block.data) return;
    if (block.capacity < largeBlock) {
        std::free(block.data);
        return;
    }
    std::list<Block> evicted;
    {
        std::lock_guard lock(mutex_);
        if (block.capacity > cacheLimit_) {
            evicted.push_back(block);
        } else {
            cache_.push_front(block);
            cachedBytes_ += block.capacity;
            // Trimming from the back drops the least recently released blocks first. The block
            // just pushed never goes, since it alone is within the limit.
            while (cachedBytes_ > cacheLimit_) {
                cachedBytes_ -= cache_.back().capacity;
                evicted.splice(evicted.end(), cache_, std::prev(cache_.end()));
            }
        }
    }
    // Unmapping after the lock is dropped keeps other threads' acquire and release from waiting on
    // the kernel.
    for (const Block& b : evicted) unmap(b);
}

std::size_t PixelMemory::cachedBytes() const {
    std::lock_guard lock(mutex_);
    return cachedBytes_;
}

void PixelMemory::purge() {
    std::list<Block> evicted;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the cache under the lock, so the slow unmapping can happen outside it.
        evicted.swap(cache_);
        cachedBytes_ = 0;
    }
    for (const Block& b : evicted) unmap(b);
}

void PixelMemory::unmap(Block block) { munmap(block.data, block.capacity); }

}  // namespace pelmora::platform
