#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/OwnTemporaries.h"

namespace pelmora::platform::testing_support {

// What happens to the written files of a folder, in order: "closed NAME", "moved from
// NAME", "moved to NAME", a temporary of ours named "<temporary>". A write whose temporary
// is closed while it still has its hidden name has given up its lock before its rename.
class TemporarySteps {
public:
    explicit TemporarySteps(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~TemporarySteps() {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporarySteps(const TemporarySteps&) = delete;
    TemporarySteps& operator=(const TemporarySteps&) = delete;

    bool isWatching() const { return fd_ >= 0; }

    // The steps seen since the last call.
    std::vector<std::string> steps() {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->len == 0) continue;
                const std::string name = isOwnTemporaryName(event->name) ? "<temporary>" : event->name;
                if (event->mask & IN_CLOSE_WRITE) seen.push_back("closed " + name);
                if (event->mask & IN_MOVED_FROM) seen.push_back("moved from " + name);
                if (event->mask & IN_MOVED_TO) seen.push_back("moved to " + name);
            }
        }
        return seen;
    }

private:
    int fd_;
};

// Stands for a volume whose clock runs `behind` this machine's: until it is destroyed, it
// keeps stamping every temporary of ours in the folder that long in the past, so each one
// looks old by this machine's clock from a moment after it was made.
class SkewedStamps {
public:
    SkewedStamps(std::filesystem::path folder, std::chrono::seconds behind)
        : folder_(std::move(folder)), behind_(behind), thread_([this] { run(); }) {}
    ~SkewedStamps() {
        stop_ = true;
        thread_.join();
    }
    SkewedStamps(const SkewedStamps&) = delete;
    SkewedStamps& operator=(const SkewedStamps&) = delete;

private:
    void run() {
        while (!stop_) {
            DIR* entries = ::opendir(folder_.c_str());
            if (!entries) return;
            while (const dirent* entry = ::readdir(entries)) {
                if (isOwnTemporaryName(entry->d_name)) stamp(entry->d_name);
            }
            ::closedir(entries);
        }
    }
    void stamp(const char* name) const {
        const auto past = std::chrono::system_clock::now().time_since_epoch() - behind_;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(past);
        const timespec when{seconds.count(), 0};
        const timespec times[2] = {when, when};
        ::utimensat(AT_FDCWD, (folder_ / name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    std::filesystem::path folder_;
    std::chrono::seconds behind_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pelmora::platform::testing_support
