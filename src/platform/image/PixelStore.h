#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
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

    // A QImage of any format over a block of its own from the shared store, with unspecified
    // contents: a decoded screenshot is written into pages a render handed back instead of
    // fresh ones. A null image when memory runs out or Qt refuses the size.
    static QImage newQImage(int width, int height, QImage::Format format);

    // While one lives, the store keeps idle blocks up to the larger limit it was asked for:
    // a render made of a sequence of bands then serves each band from the blocks the band
    // before gave back, instead of touching fresh pages for every band. A lease that none of
    // them fits first drops the idle blocks beyond half the store's own limit, so what no
    // band reuses never adds to the peak. Once the last one ends, the idle blocks beyond the
    // store's own limit go back to the system.
    class Retention {
    public:
        Retention(Retention&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
        Retention(const Retention&) = delete;
        Retention& operator=(const Retention&) = delete;
        Retention& operator=(Retention&&) = delete;
        ~Retention();

    private:
        friend class PixelStore;
        explicit Retention(PixelStore* store) : store_(store) {}
        PixelStore* store_;
    };

    [[nodiscard]] Retention retainUpTo(std::size_t bytes);

    std::size_t retainedBytes() const;

private:
    void giveBack(Block* block);
    std::size_t limit() const { return std::max(retainedLimit_, retentions_ > 0 ? raisedLimit_ : 0); }
    void endRetention();
    void dropIdleBeyond(std::size_t bytes);  // with the mutex held

    mutable std::mutex mutex_;
    std::vector<Block> idle_;
    std::size_t retained_ = 0;
    std::size_t retainedLimit_;
    std::size_t raisedLimit_ = 0;
    int retentions_ = 0;
};

}  // namespace pelmora::platform
