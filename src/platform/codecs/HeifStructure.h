#pragma once

// What a HEIF file holds, read from its boxes without decoding a picture. Internal to the
// HEIF reader.

#include <cstdint>

#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

struct HeifSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The stated size of the primary image, once every picture that decoding it decodes (the
// image itself or its grid tiles, and its auxiliary images) is known to be coded at no more
// than its stated size, rounded up to a whole 64-pixel block, and every grid to be made of
// tiles that fit it. A file's stated size is what limits are checked on, so a picture coded
// larger than that could take far more time and memory than the size promised. With
// `withinLimits`, each stated size must also lie within the limits.
//
// Throws ImageIOError: corrupt when the boxes are damaged or a picture is larger than
// stated; unsupported when a picture is coded otherwise than with HEVC; tooLarge for
// `withinLimits`.
HeifSize verifiedHeifSize(Bytes data, bool withinLimits);

}  // namespace pelmora::platform::codec
