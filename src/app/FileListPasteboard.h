#pragma once

#include <filesystem>
#include <vector>

#include "platform/desktop/Pasteboard.h"

namespace pelmora {

// A pasteboard that holds only the files named on a command line, so they are read
// exactly as files on the clipboard are: the first that is an image by content and name,
// opened only when it is a regular file. Never written.
class FileListPasteboard : public platform::Pasteboard {
public:
    explicit FileListPasteboard(std::vector<std::filesystem::path> files) { contents_.files = std::move(files); }
    platform::PasteboardContents contents() const override { return contents_; }

protected:
    void replaceWithPNG(std::span<const std::uint8_t>) override {}

private:
    platform::PasteboardContents contents_;
};

}  // namespace pelmora
