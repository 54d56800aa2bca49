#include "platform/desktop/ScreenCaptureMark.h"

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace pelmora::platform {
namespace {

// The default names' time stamps, one for each tool. The worded ones: GNOME's two, KDE's,
// the "at" form, then scrot (with the picture's width and height), grim and ksnip. The bare
// one: Flameshot's date and time, with seconds or without. Each field keeps to its range,
// so that a date-like name with a 13th month or a 25th hour is not taken for a tool's.
struct ToolStamps {
    std::vector<std::string> worded;
    std::string bare;
};

ToolStamps toolStamps() {
    const std::string year = R"(\d{4})";
    const std::string month = "(?:0[1-9]|1[0-2])";
    const std::string day = R"((?:0[1-9]|[12]\d|3[01]))";
    const std::string hour = R"((?:[01]\d|2[0-3]))";
    const std::string shortHour = R"((?:[01]?\d|2[0-3]))";
    const std::string sixty = R"([0-5]\d)";
    const std::string date = year + "-" + month + "-" + day;
    const std::string compactDate = year + month + day;
    const std::string compactTime = hour + sixty + sixty;
    return {
        {
            "Screenshot from " + date + " " + hour + "-" + sixty + "-" + sixty,
            "Screenshot_" + date + "_" + hour + "-" + sixty + "-" + sixty,
            "Screenshot_" + compactDate + "_" + compactTime,
            "Screenshot " + date + " at " + shortHour + R"(\.)" + sixty + R"(\.)" + sixty,
            date + "-" + compactTime + R"(_[1-9]\d*x[1-9]\d*_scrot)",
            compactDate + "_" + hour + "h" + sixty + "m" + sixty + "s_grim",
            "ksnip_" + compactDate + "-" + compactTime,
        },
        date + "_" + hour + "-" + sixty + "(?:-" + sixty + ")?",
    };
}

// The name without its extension is a worded stamp, alone or followed by text that does not
// go on with a digit (" PM", " (2)", "_000"), so the stamp ends where the tool's own would.
// Or it is a bare stamp, which many a photo's name begins with too: that counts only alone
// or with the counter the tool or a file manager adds to a name already taken ("_1", " (2)").
// Never destroyed: a watcher's thread may still be matching names as the process exits.
const std::regex& screenshotStem() {
    static const std::regex& pattern = *new std::regex([] {
        const ToolStamps stamps = toolStamps();
        std::string worded;
        for (const std::string& stamp : stamps.worded) {
            if (!worded.empty()) worded += '|';
            worded += stamp;
        }
        const std::string copyCounter = R"((?:_[1-9]\d*| \([1-9]\d*\)))";
        return std::regex("^(?:" + worded + ")(?:[^0-9][^/]*)?$|^" + stamps.bare + copyCounter + "?$",
                          std::regex::ECMAScript | std::regex::optimize);
    }());
    return pattern;
}

bool isPictureExtension(std::string_view extension) {
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    static constexpr std::array<std::string_view, 5> pictures{"png", "jpg", "jpeg", "heic", "tiff"};
    return std::find(pictures.begin(), pictures.end(), lower) != pictures.end();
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
    if (fileName.find('\0') != std::string_view::npos || fileName.find('/') != std::string_view::npos) return false;
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || !isPictureExtension(fileName.substr(dot + 1))) return false;
    const std::string_view stem = fileName.substr(0, dot);
    return std::regex_search(stem.begin(), stem.end(), screenshotStem());
}

}  // namespace pelmora::platform
