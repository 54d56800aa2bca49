/*
 * Formats the pixel sizes and file sizes the export sheet shows, with every pixel side passing
 * through sideText.
 */
#include "sheet/ExportSizeTexts.h"

#include <cmath>

#include "export/OutputRender.h"
#include "platform/desktop/Formatters.h"
#include "platform/geometry/Rounding.h"

namespace pelmora {

namespace {

std::string sideText(double side) {
    const double whole = platform::roundHalfAway(side);
    // Rounds half away from zero, so 1599.5 shows 1600. NaN, infinities and magnitudes past 1e15
    // show a dash instead of going through the long long cast.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15) return "—";
    return std::to_string(static_cast<long long>(whole));
}

}  // namespace

std::string platformSizeText(ExportPlatform platform) {
    if (const auto size = pixelSize(platform)) return sideText(size->width) + " × " + sideText(size->height);
    // A platform without a fixed pixel size shows only the output width.
    return sideText(readmeOutputWidth) + " wide";
}

std::string pixelSizeText(platform::Size size) {
    return sideText(size.width) + " × " + sideText(size.height) + " px";
}

std::string formatSizeText(ExportFormat format, std::optional<std::int64_t> bytes) {
    std::string text(label(format));
    if (bytes) text += " · about " + platform::byteCountText(*bytes);
    return text;
}

}  // namespace pelmora
