#pragma once

#include <filesystem>
#include <string_view>

namespace pelmora::platform {

// Whether a file is a screen capture. A file is marked when it carries the extended
// attribute `attributeName` (any value; symbolic links are followed), or when its name is
// one a screenshot tool gives by default, with a picture's extension (png, jpg, jpeg, heic,
// tiff, in any case):
//   "Screenshot from 2024-01-01 12-34-56.png"       GNOME
//   "Screenshot_2024-01-01_12-34-56.png"
//   "Screenshot_20240101_123456.png"                KDE
//   "Screenshot 2024-01-01 at 12.34.56.png"
//   "2024-01-01-123456_1920x1200_scrot.png"         scrot
//   "20240101_12h34m56s_grim.png"                   grim
//   "ksnip_20240101-123456.png"                     ksnip
//   "2024-01-01_12-34.png", "2024-01-01_12-34-56.png"  Flameshot
// The others may go on after the time stamp with text that does not begin with a digit
// (" PM", " (2)", "-1", "_000"); Flameshot's bare stamps count only as the whole name but for
// a copy counter ("_1", " (2)"), so that a photo named after its date is not taken for one.
// Every field of the stamp is within its range (no 13th month).
// Pure reads; callable from any thread.
class ScreenCaptureMark {
public:
    static constexpr const char* attributeName = "user.com.dellowyn.korvane.screencapture";

    static bool isMarked(const std::filesystem::path& file);
    static bool hasAttribute(const std::filesystem::path& file);
    static bool hasScreenshotName(std::string_view fileName);
};

}  // namespace pelmora::platform
