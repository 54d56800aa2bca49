#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pelmora {

// Why the files given to `pelmora FILE…` did not open, for the launch to say on stderr once
// none of them decoded. Each is judged as the intake judges it, without decoding: present or
// not, of an image type by content and name or not, over the size limits by its header or
// not. Reads the files' first bytes.
struct NotOpenedFiles {
    static constexpr const char* missingText = "no such file";
    static constexpr const char* unreadableText =
        "not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)";
    static constexpr const char* tooLargeText = "too large for Pelmora (up to 16,384 px on a side)";

    // Why `file`, which did not decode, did not open.
    static std::string reason(const std::filesystem::path& file);

    // One line a file, "NAME: reason", `names[i]` naming `files[i]` as it was given (quoted
    // when a terminal would not show it as it is); then, when `leftOut` files after them were
    // never looked at, a line that says so.
    static std::vector<std::string> lines(std::span<const std::filesystem::path> files,
                                          std::span<const std::string> names, std::size_t leftOut = 0);
};

}  // namespace pelmora
