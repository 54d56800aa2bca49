#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/geometry/Size.h"

namespace pelmora {

// A publishing target with an exact pixel size; `readme` alone has none (its outputs are
// 1280 pixels wide and as tall as the composition). Stored as the case's own name, listed
// in the order of the platform menu.
enum class ExportPlatform {
    twitter,
    linkedIn,
    instagramSquare,
    instagramPortrait,
    productHunt,
    openGraph,
    dribbble,
    youTube,
    readme,
};

inline constexpr std::array<ExportPlatform, 9> allExportPlatforms{
    ExportPlatform::twitter,     ExportPlatform::linkedIn,  ExportPlatform::instagramSquare,
    ExportPlatform::instagramPortrait, ExportPlatform::productHunt, ExportPlatform::openGraph,
    ExportPlatform::dribbble,    ExportPlatform::youTube,   ExportPlatform::readme};

std::string_view rawValue(ExportPlatform platform);
// The platform of one raw value exactly (case-sensitive); nothing for any other text.
std::optional<ExportPlatform> exportPlatformFromRaw(std::string_view raw);

// The name shown in the platform menu: "X", "LinkedIn", … "README".
std::string_view title(ExportPlatform platform);
// The exact output size in pixels; nothing for `readme`.
std::optional<platform::Size> pixelSize(ExportPlatform platform);
std::string_view help(ExportPlatform platform);

}  // namespace pelmora
