#pragma once

#include <cstddef>
#include <list>
#include <mutex>

namespace pelmora::platform {

// Memory for large bitmaps. Touching fresh pages costs far more than the arithmetic done
// on them (a page fault per 4 KiB), and a render makes the same large bitmaps again and
// again, so freed blocks are kept for reuse up to a byte limit, and fresh large blocks
// ask the kernel for huge pages. Thread-safe: bitmaps die on any thread.
class PixelMemory {
public:
    explicit PixelMemory(std::size_t cacheLimit);
    ~PixelMemory();
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    static PixelMemory& shared();

    struct Block {
        void* data = nullptr;
        std::size_t capacity = 0;
    };

    // A block of at least `bytes`, with unspecified contents; an empty block on failure.
    Block acquire(std::size_t bytes);
    // Gives a block back: kept for reuse while the cache has room, else unmapped.
    void release(Block block);

    std::size_t cachedBytes() const;
    void purge();

    // Blocks below this size come from the ordinary heap and are not cached.
    static constexpr std::size_t largeBlock = std::size_t(1) << 20;

private:
    static void unmap(Block block);

    mutable std::mutex mutex_;
    std::list<Block> cache_;  // most recently released first
    std::size_t cachedBytes_ = 0;
    std::size_t cacheLimit_;
};

}  // namespace pelmora::platform
