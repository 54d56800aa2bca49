#include "platform/image/PixelStore.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "platform/image/ColorSpace.h"

namespace pelmora::platform {

namespace {

// Below this a block is cheap to get afresh and not worth holding on to.
constexpr std::size_t kKeptBlockMinimum = std::size_t(1) << 20;
constexpr std::size_t kAlignment = 64;

// From here on blocks are mapped directly and asked to be backed by huge pages: the
// vertical filter passes step from row to row, one page apart, and would otherwise miss the
// translation cache at nearly every step.
constexpr std::size_t kMappedMinimum = std::size_t(4) << 20;

std::uint8_t* allocate(std::size_t bytes) {
    if (bytes < kMappedMinimum)
        return static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(kAlignment), std::nothrow));
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(data, bytes, MADV_HUGEPAGE);  // only advice: a refusal changes nothing
#endif
    return static_cast<std::uint8_t*>(data);
}

void release(std::uint8_t* data, std::size_t bytes) {
    if (bytes < kMappedMinimum)
        ::operator delete(data, std::align_val_t(kAlignment));
    else
        munmap(data, bytes);
}

}  // namespace

PixelStore::~PixelStore() {
    for (const Block& block : idle_) release(block.data, block.size);
}

PixelStore& PixelStore::shared() {
    // Enough for a preview's intermediates several times over. An export's larger blocks go
    // back to the system, since idle blocks held through it add to its peak.
    static PixelStore* store = new PixelStore(std::size_t(256) << 20);
    return *store;
}

std::optional<PixelStore::Lease> PixelStore::lease(std::size_t bytes) {
    bytes = std::max<std::size_t>(bytes, kAlignment);
    Block block;
    if (bytes >= kKeptBlockMinimum) {
        std::lock_guard lock(mutex_);
        // The smallest idle block that fits without wasting more than half of itself.
        auto best = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (it->size >= bytes && it->size / 2 <= bytes && (best == idle_.end() || it->size < best->size))
                best = it;
        }
        if (best != idle_.end()) {
            block = *best;
            retained_ -= best->size;
            idle_.erase(best);
        } else {
            // Fresh pages are coming: what a retention kept beyond half the usual limit goes
            // first, so blocks that fit none of a band's planes do not raise its peak.
            if (retentions_ > 0) dropIdleBeyond(retainedLimit_ / 2);
        }
    }
    if (!block.data) {
        block.data = allocate(bytes);
        if (!block.data) {
            // Idle blocks may be what keeps the memory from us: drop them and try once more.
            std::vector<Block> idle;
            {
                std::lock_guard lock(mutex_);
                idle.swap(idle_);
                retained_ = 0;
            }
            for (const Block& b : idle) release(b.data, b.size);
            block.data = allocate(bytes);
            if (!block.data) return std::nullopt;
        }
        block.size = bytes;
    }
    // The lease is made around an empty block and filled only once it exists: when making
    // it throws, the deleter has run already, and it must not have given this block back.
    Lease lease;
    try {
        lease = Lease(new Block{}, [this](Block* b) { giveBack(b); });
    } catch (const std::bad_alloc&) {
        release(block.data, block.size);
        return std::nullopt;
    }
    *lease = block;
    return lease;
}

void PixelStore::giveBack(Block* block) {
    const Block returned = *block;
    delete block;
    if (!returned.data) return;
    if (returned.size >= kKeptBlockMinimum) {
        std::lock_guard lock(mutex_);
        // Make room by dropping the oldest idle blocks first.
        dropIdleBeyond(returned.size <= limit() ? limit() - returned.size : 0);
        if (retained_ + returned.size <= limit()) {
            try {
                idle_.push_back(returned);
                retained_ += returned.size;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    release(returned.data, returned.size);
}

PixelStore::Retention PixelStore::retainUpTo(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Several at once keep the largest limit until the last of them ends.
    raisedLimit_ = retentions_ > 0 ? std::max(raisedLimit_, bytes) : bytes;
    ++retentions_;
    return Retention(this);
}

PixelStore::Retention::~Retention() {
    if (store_) store_->endRetention();
}

void PixelStore::endRetention() {
    std::lock_guard lock(mutex_);
    if (--retentions_ > 0) return;
    raisedLimit_ = 0;
    dropIdleBeyond(retainedLimit_);
}

void PixelStore::dropIdleBeyond(std::size_t bytes) {
    // The oldest idle blocks go first.
    while (!idle_.empty() && retained_ > bytes) {
        release(idle_.front().data, idle_.front().size);
        retained_ -= idle_.front().size;
        idle_.erase(idle_.begin());
    }
}

std::size_t PixelStore::retainedBytes() const {
    std::lock_guard lock(mutex_);
    return retained_;
}

namespace {

// A QImage that owns the lease: the block goes back to the store with its last copy.
QImage qImageOver(PixelStore::Lease lease, int width, int height, std::ptrdiff_t stride, QImage::Format format) {
    if (!lease || width <= 0 || height <= 0) return QImage();
    auto* keeper = new (std::nothrow) PixelStore::Lease(std::move(lease));
    if (!keeper) return QImage();
    QImage image((*keeper)->data, width, height, qsizetype(stride), format,
                 [](void* info) { delete static_cast<PixelStore::Lease*>(info); }, keeper);
    if (image.isNull()) delete keeper;
    return image;
}

}  // namespace

std::optional<Image> PixelStore::imageOver(Lease lease, int width, int height, std::ptrdiff_t stride) {
    QImage image = qImageOver(std::move(lease), width, height, stride, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(sRGBColorSpace());
    return Image::fromQImage(image);
}

QImage PixelStore::newQImage(int width, int height, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0) return QImage();
    // Rows padded to 32 bits, as QImage lays out the images it allocates itself.
    const std::int64_t stride = (std::int64_t(width) * depth + 31) / 32 * 4;
    if (stride > INT32_MAX) return QImage();
    auto lease = shared().lease(std::size_t(stride) * std::size_t(height));
    if (!lease) return QImage();
    return qImageOver(std::move(*lease), width, height, stride, format);
}

}  // namespace pelmora::platform
