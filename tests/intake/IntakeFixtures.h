#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/codecs/ImageIO.h"
#include "render/SyntheticImages.h"

namespace pelmora::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// The first bytes of a PNG of the given size: a readable header and no pixels, so it can
// claim any size while it takes no memory.
inline Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put32(out, 13);
    const std::size_t typeAt = out.size();
    for (char c : std::string("IHDR")) out.push_back(std::uint8_t(c));
    put32(out, width);
    put32(out, height);
    for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    put32(out, std::uint32_t(crc32(0, out.data() + typeAt, 17)));
    return out;
}

inline Bytes pngOf(int width, int height, platform::Pixel8 colour = {200, 210, 220, 255}) {
    return platform::ImageIO::encodePNG(solidImage(width, height, colour));
}

inline std::filesystem::path writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

}  // namespace pelmora::testing
