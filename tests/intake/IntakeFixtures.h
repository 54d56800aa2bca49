#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codecs/ImageIO.h"
#include "render/SyntheticImages.h"
#include "support/ImageHeaders.h"

namespace pelmora::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes pngOf(int width, int height, platform::Pixel8 colour = {200, 210, 220, 255}) {
    return platform::ImageIO::encodePNG(solidImage(width, height, colour));
}

inline std::filesystem::path writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

}  // namespace pelmora::testing
