#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/image/Image.h"

namespace pelmora::platform {

// Large pixel buffers kept for the next render. Touching fresh pages costs far more than
// the arithmetic of a filter pass on them, so blocks released by one render (its
// intermediates, and its output once every copy of the Image is gone) serve the next.
// Small blocks go straight to the allocator. Safe to use from every render thread.
class PixelStore {
public:
    struct Block {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    using Lease = std::shared_ptr<Block>;

    explicit PixelStore(std::size_t retainedLimit) : retainedLimit_(retainedLimit) {}
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;
    ~PixelStore();

    // One store for the process; never destroyed, since Images it backs may outlive statics.
    static PixelStore& shared();

    // A block of at least `bytes` bytes with unspecified contents, returned to the store
    // when the last copy of the lease goes; nothing when memory runs out.
    std::optional<Lease> lease(std::size_t bytes);

    // An 8-bit premultiplied RGBA Image of width x height whose pixels live in `lease`
    // (rows `stride` bytes apart, top row first); the block returns to the store when the
    // Image and all its copies are gone. Nothing when Qt refuses the size.
    static std::optional<Image> imageOver(Lease lease, int width, int height, std::ptrdiff_t stride);

    std::size_t retainedBytes() const;

private:
    void giveBack(Block* block);

    mutable std::mutex mutex_;
    std::vector<Block> idle_;
    std::size_t retained_ = 0;
    std::size_t retainedLimit_;
};

}  // namespace pelmora::platform
