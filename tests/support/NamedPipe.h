#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Patience.h"

namespace pelmora::platform::testing_support {

// Makes a named pipe at `path`; false when that failed.
inline bool makeNamedPipe(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs `work`, which reads the named pipe at `pipe`, and says whether it came back while no
// writer ever opened the pipe. A reader that blocks instead is released by opening the pipe
// for writing after a generous grace period, so that the test fails rather than hangs; a
// passing test never waits for it, however loaded the machine.
inline bool returnsWithoutAWriter(const std::filesystem::path& pipe, std::function<void()> work) {
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(std::chrono::milliseconds(pelmora::testing::patientWaitMs)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    done.wait();
    return false;
}

}  // namespace pelmora::platform::testing_support
