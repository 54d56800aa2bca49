#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace pelmora::testing {

// The first bytes of a PNG of the given size: a readable header and no pixels, so it can
// claim any size while it takes no memory.
inline std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto put32 = [&out](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
    };
    put32(13);
    const std::size_t typeAt = out.size();
    for (char c : std::string("IHDR")) out.push_back(std::uint8_t(c));
    put32(width);
    put32(height);
    for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    put32(std::uint32_t(crc32(0, out.data() + typeAt, 17)));
    return out;
}

}  // namespace pelmora::testing
