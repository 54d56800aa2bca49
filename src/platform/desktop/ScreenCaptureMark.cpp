#include "platform/desktop/ScreenCaptureMark.h"

#include <regex>
#include <string>

#include <sys/xattr.h>

namespace pelmora::platform {
namespace {

// The time stamp must end where the tool's own would: the rest, if any, does not go on
// with a digit, and an extension follows.
const std::regex& screenshotName() {
    static const std::regex pattern(
        R"(^Screenshot(?:)"
        R"( from \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2})"
        R"(|_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})"
        R"(|_\d{8}_\d{6})"
        R"(| \d{4}-\d{2}-\d{2} at \d{1,2}\.\d{2}\.\d{2})"
        R"()(?:[^0-9/][^/]*)?\.[A-Za-z0-9]+$)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

}  // namespace

bool ScreenCaptureMark::isMarked(const std::filesystem::path& file) {
    return hasScreenshotName(file.filename().string()) || hasAttribute(file);
}

bool ScreenCaptureMark::hasAttribute(const std::filesystem::path& file) {
    // Asking only for the size: the value does not matter, only that it is there.
    return ::getxattr(file.c_str(), attributeName, nullptr, 0) >= 0;
}

bool ScreenCaptureMark::hasScreenshotName(std::string_view fileName) {
    if (fileName.find('\0') != std::string_view::npos) return false;
    return std::regex_search(fileName.begin(), fileName.end(), screenshotName());
}

}  // namespace pelmora::platform
