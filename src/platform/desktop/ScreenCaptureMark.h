#pragma once

#include <filesystem>
#include <string_view>

namespace pelmora::platform {

// Whether a file is a screen capture. A file is marked when it carries the extended
// attribute `attributeName` (any value; symbolic links are followed), or when its name is
// one a desktop screenshot tool gives by default:
//   "Screenshot from 2024-01-01 12-34-56.png"
//   "Screenshot_2024-01-01_12-34-56.png"
//   "Screenshot_20240101_123456.png"
//   "Screenshot 2024-01-01 at 12.34.56.png"
// optionally with more after the time (" PM", " (2)", "-1") before the extension.
// Pure reads; callable from any thread.
class ScreenCaptureMark {
public:
    static constexpr const char* attributeName = "user.com.dellowyn.korvane.screencapture";

    static bool isMarked(const std::filesystem::path& file);
    static bool hasAttribute(const std::filesystem::path& file);
    static bool hasScreenshotName(std::string_view fileName);
};

}  // namespace pelmora::platform
