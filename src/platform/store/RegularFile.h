#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pelmora::platform {

enum class FileReadOutcome {
    read,      // `bytes` holds the whole file
    missing,   // nothing there, or no folder where the path needs one
    refused,   // not a regular file (a named pipe, a device, a folder) or over the limit
    failed,    // there but unreadable
};

// Reads a whole file the application did not write itself (configuration, desktop entries)
// without ever blocking on it: the file is opened without waiting and read only when it is a
// regular file of at most `limit` bytes. Any thread.
FileReadOutcome readRegularFile(const std::filesystem::path& file, std::size_t limit, std::string& bytes);

// Whether `name`, in the folder open as `folder` (AT_FDCWD for a path from the working
// folder, or a whole path), still names the file open as `fd`; a link there is not followed.
// What is then removed or kept under that name is the file that was judged. Any thread.
bool stillNames(int folder, const char* name, int fd);

}  // namespace pelmora::platform
