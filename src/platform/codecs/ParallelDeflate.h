#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelmora::platform {

// One zlib stream made of independently compressed pieces: the data is cut into about as
// many pieces as the render pool has threads, each compressed by libdeflate at once, and
// the pieces' deflate streams are joined into one, as a flushing compressor would have
// written them. Cuts fall on multiples of `unit` bytes (PNG rows).
std::vector<std::uint8_t> zlibCompressInParallel(std::span<const std::uint8_t> data, std::size_t unit, int level);

namespace deflate {

// Where a raw deflate stream's last block starts and where its data ends, in bits from the
// start; nothing when the stream is not valid deflate data. Walks every block's codes
// without producing output.
struct StreamEnd {
    std::size_t finalBlockBit = 0;
    std::size_t endBit = 0;
};
std::optional<StreamEnd> findStreamEnd(std::span<const std::uint8_t> stream);

}  // namespace deflate

}  // namespace pelmora::platform
