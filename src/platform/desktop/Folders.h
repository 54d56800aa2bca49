#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelmora::platform {

// The user's well-known folders and how paths are shown. Each reads the environment as it
// is now (HOME, the XDG user-dirs file); none checks that the folder exists.

// $HOME when it is an absolute path, else the home folder of the user's account entry.
std::filesystem::path homeFolder();
// XDG_DESKTOP_DIR of the user-dirs file, else <home>/Desktop.
std::filesystem::path desktopFolder();
// XDG_PICTURES_DIR of the user-dirs file, else <home>/Pictures.
std::filesystem::path picturesFolder();

// "~" and "~/x" become the home folder and a path in it, "~name/x" the same in that
// user's home; anything else, an unknown user included, is returned unchanged.
std::string expandTilde(std::string_view path);
// The home folder at the start of a path shortened to "~" ("/home/ann/Pictures" reads
// "~/Pictures"); other paths unchanged. "/home/annie" is not inside "/home/ann".
std::string abbreviateWithTilde(std::string_view path);

// The name a file manager shows for a folder: "Home" for the home folder, "/" for the
// root, otherwise the last component of the path (trailing slashes ignored).
std::string folderDisplayName(const std::filesystem::path& folder);

}  // namespace pelmora::platform
