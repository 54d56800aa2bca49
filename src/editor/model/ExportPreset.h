#pragma once

#include <variant>

#include "platform/geometry/Size.h"

namespace pelmora {

// The aspect ratios an output can be grown to; automatic keeps the composition's own.
enum class ExportRatio { automatic, square, portrait, standard, classic, wide };

// The publishing targets with a size of their own. Only the one without a fixed size is
// needed so far; the others join with the export sizes.
enum class ExportPlatform { readme };

// The three kinds of size request.
struct ExportRatioChoice {
    ExportRatio ratio = ExportRatio::automatic;
    double scale = 1;   // 1 or 2
    bool operator==(const ExportRatioChoice&) const = default;
};
struct ExportPlatformChoice {
    ExportPlatform platform = ExportPlatform::readme;
    bool operator==(const ExportPlatformChoice&) const = default;
};
struct ExportCustomSize {
    platform::Size size;
    bool operator==(const ExportCustomSize&) const = default;
};

// The size request of an output: a ratio at scale 1 or 2, a platform's size, or a custom
// pixel size. Compared by value. A default value is the ratio automatic at scale 1.
struct ExportPreset {
    std::variant<ExportRatioChoice, ExportPlatformChoice, ExportCustomSize> value;

    bool operator==(const ExportPreset&) const = default;
};

}  // namespace pelmora
