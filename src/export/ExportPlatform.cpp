/*
 * Keeps one row of stored name, menu title, pixel size and help text for each ExportPlatform, and
 * answers each per-platform question by indexing that table with the enum value. Parsing walks
 * allExportPlatforms comparing raw values exactly. pixelSize treats readme alone as having no
 * size, so its 0×0 row never becomes an output size.
 */
#include "export/ExportPlatform.h"

#include <cstddef>

namespace pelmora {
namespace {

struct PlatformRow {
    std::string_view raw;
    std::string_view title;
    double width;   // 0 for a platform without a fixed size
    double height;
    std::string_view help;
};

// Indexed by the case, in declaration order.
constexpr std::array<PlatformRow, allExportPlatforms.size()> rows{{
    {"twitter", "X", 1600, 900, "Fits an X post without cropping."},
    {"linkedIn", "LinkedIn", 1200, 627, "Fits a LinkedIn post's link-size image."},
    {"instagramSquare", "Instagram 1:1", 1080, 1080, "Instagram's square post."},
    {"instagramPortrait", "Instagram 4:5", 1080, 1350,
     "Instagram's tall post, the most room in a feed."},
    {"productHunt", "Product Hunt", 1270, 760, "Fits a Product Hunt gallery image."},
    {"openGraph", "Link preview", 1200, 630, "The preview card a shared link shows (Open Graph)."},
    {"dribbble", "Dribbble", 1600, 1200, "A Dribbble shot at its 4:3 size."},
    {"youTube", "YouTube", 1280, 720, "A YouTube thumbnail."},
    {"readme", "README", 0, 0, "Sized for a GitHub README."},
}};

// The cast relies on the rows being in the enum's declaration order; a reordered row hands out
// another platform's title, size and help.
const PlatformRow& row(ExportPlatform platform) { return rows[std::size_t(platform)]; }

}  // namespace

std::string_view rawValue(ExportPlatform platform) { return row(platform).raw; }

std::optional<ExportPlatform> exportPlatformFromRaw(std::string_view raw) {
    for (ExportPlatform platform : allExportPlatforms) {
        if (rawValue(platform) == raw) return platform;
    }
    return std::nullopt;
}

std::string_view title(ExportPlatform platform) { return row(platform).title; }

std::optional<platform::Size> pixelSize(ExportPlatform platform) {
    // Tested by case rather than by the zero width in its row.
    if (platform == ExportPlatform::readme) return std::nullopt;
    return platform::Size{row(platform).width, row(platform).height};
}

std::string_view help(ExportPlatform platform) { return row(platform).help; }

}  // namespace pelmora
