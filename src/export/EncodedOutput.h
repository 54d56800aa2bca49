#pragma once

#include <cstdint>
#include <vector>

namespace pelmora {

// One encoded output: the complete PNG or JPEG file and the rendered image's pixel size.
struct EncodedOutput {
    std::vector<std::uint8_t> data;
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const EncodedOutput&) const = default;
};

}  // namespace pelmora
