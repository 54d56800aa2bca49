#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/ExportFormat.h"
#include "export/ExportPlatform.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// "1600 × 900" for a platform of fixed size, "1280 wide" for README.
std::string platformSizeText(ExportPlatform platform);
// "1600 × 900 px", each side rounded half away from zero; "—" for a side that is not a
// finite number a whole pixel count can hold.
std::string pixelSizeText(platform::Size size);
// "PNG" alone while the byte count is unknown, else "PNG · about 1.2 MB".
std::string formatSizeText(ExportFormat format, std::optional<std::int64_t> bytes);

}  // namespace pelmora
