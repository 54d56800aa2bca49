/*
 * Turns files that failed to open into one stderr line each, judged by presence, image type and
 * header size, plus a count of files never examined.
 */
#include "app/NotOpenedFiles.h"

#include <system_error>

#include "app/TerminalQuoting.h"

#include "intake/ScreenshotImage.h"
#include "platform/desktop/Pasteboard.h"

namespace pelmora {

std::string NotOpenedFiles::reason(const std::filesystem::path& file) {
    std::error_code error;
    // Checked first, so a missing file never reaches the type or size checks.
    if (!std::filesystem::exists(file, error)) return missingText;
    if (!platform::isImageFile(file)) return unreadableText;
    const auto size = ScreenshotImage::sourcePixelSize(file);
    // A header that cannot be read gives no size and falls through to the unreadable text, as does
    // a size within limits.
    if (size && !size->withinLimits()) return tooLargeText;
    return unreadableText;
}

std::vector<std::string> NotOpenedFiles::lines(std::span<const std::filesystem::path> files,
                                               std::span<const std::string> names, std::size_t leftOut) {
    std::vector<std::string> said;
    for (std::size_t at = 0; at < files.size(); ++at) {
        // When `names` is shorter than `files`, the remaining files are named by their path as
        // stored.
        const std::string& name = at < names.size() ? names[at] : files[at].native();
        said.push_back(quotedForTerminal(name) + ": " + reason(files[at]));
    }
    if (leftOut > 0) {
        said.push_back(std::to_string(leftOut) + (leftOut == 1 ? " more file was" : " more files were") +
                       " not looked at (more than one launch hands over)");
    }
    return said;
}

}  // namespace pelmora
