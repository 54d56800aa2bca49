#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QThread;

namespace pelmora {

namespace platform {
struct ScreenCaptureDomain;
}
class SeenNames;

// Watches the folder the screenshot tool saves into and reports each new screenshot file
// once. A watcher watches one folder for its whole life; a different folder, or another
// try after a failure, takes a new watcher.
//
// Every folder operation runs on the watcher's own serial queue: a thread named
// `queueLabel` at low priority, where the folder's events arrive, the folder is listed,
// sizes are polled and the screen-capture mark is tested. The three callbacks are called
// on that thread; the owner hops to its own thread itself. A callback never waits for the
// owner's thread: releasing the watcher waits for a callback under way.
//
// A file is considered when a finished write or a move into the folder names it (every new
// file after a lost-events overflow, and recent ones when catching up). It is judged once
// it has settled: its size above zero and the same on two reads 50 ms apart (up to 12
// reads, the new files of one event together), and, for a PNG, its end written. A file
// that has not settled is passed over for now, so the close that finishes it counts; an
// empty file is never reported. A judged file's name is remembered whatever the outcome,
// so it is never judged again. The tests: modified less than 15 seconds ago, not a file
// this process wrote (platform::WrittenFiles), marked as a screen capture; the files that
// pass are reported in listing order. Files already there at attach are never reported.
// The judged names can be shared with the earlier and later watchers of the same folder
// (SeenNames), so that one attaching to the folder again never judges a file again.
// Hidden files, subfolders and anything but regular files (a FIFO, a device) are never
// considered. When the folder is deleted or moved away while watched, `onFailure` is
// called with the unreadable text and the watcher goes quiet.
//
// Releasing a watcher ends its queue: work not yet started never runs, a rescan in
// progress stops before its next file or size read, and no callback starts once the
// release has returned. Destroy it on the thread that made it.
class ScreenshotWatcher final {
public:
    using ScreenshotHandler = std::function<void(const std::filesystem::path& file)>;
    using FailureHandler = std::function<void(const std::string& text)>;
    using ReadyHandler = std::function<void()>;

    // Wall time for file dates, and the pause between size reads. A pause returns false
    // when waiting should stop; the system's pause is cut short by releasing the watcher.
    struct Timing {
        std::function<std::chrono::system_clock::time_point()> now;
        std::function<bool(std::chrono::milliseconds)> pause;  // empty: the system's
        static Timing system();
    };

    // A file of the folder that may be a screenshot, as listed.
    struct Candidate {
        std::filesystem::path file;
        std::string name;                // the last path component, exact bytes
        std::optional<std::chrono::system_clock::time_point> modified;  // none when unreadable
    };

    static constexpr std::string_view queueLabel = "com.dellowyn.korvane.watch";
    static constexpr double recencyWindow = 15.0;  // seconds
    static constexpr int settlingReads = 12;
    static constexpr std::chrono::milliseconds settlingInterval{50};

    // `seen`: the names already judged in this folder by earlier watchers, which this one
    // adds to; none gives the watcher a set of its own.
    ScreenshotWatcher(std::filesystem::path directory, ScreenshotHandler onScreenshot, FailureHandler onFailure,
                      ReadyHandler onReady, bool catchingUp, Timing timing = Timing::system(),
                      std::shared_ptr<SeenNames> seen = nullptr);
    ~ScreenshotWatcher();
    ScreenshotWatcher(const ScreenshotWatcher&) = delete;
    ScreenshotWatcher& operator=(const ScreenshotWatcher&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    bool catchingUp() const { return catchingUp_; }

    // Schedules attaching on the queue and returns at once. Attaching reads the folder
    // (`onFailure` when it cannot), remembers what is in it, starts its events and calls
    // `onReady`; catching up, files modified in the last 15 seconds that no watcher of the
    // folder judged yet are left out of what is remembered and looked at at once.
    void start();
    // Schedules the end of the folder's events on the queue and returns at once; a rescan
    // already running completes.
    void stop();

    // Type-level operations, callable on any thread.

    // The session's screenshot folder (ScreenCaptureDomain::screenshotFolder), the pictures
    // folder made first when it is the one and missing, so there is a folder to watch.
    static std::filesystem::path screenshotFolder();
    // The domain's screenshot folder, as it is; nothing is made.
    static std::filesystem::path screenshotFolder(const platform::ScreenCaptureDomain& domain);
    // The place name of the screenshot tool's "target" when it does not save to a file.
    static std::optional<std::string> captureDestination();
    static std::optional<std::string> captureDestination(const platform::ScreenCaptureDomain& domain);
    static std::optional<std::string> destinationName(const std::optional<std::string>& target);
    // The text shown when `folder` cannot be read, the home folder written as "~".
    static std::string unreadableMessage(const std::filesystem::path& folder);
    static std::string unreadableMessage(const std::filesystem::path& folder,
                                         const platform::ScreenCaptureDomain& domain);

    // The files of `directory` with an accepted extension ("png", "jpg", "jpeg", "heic",
    // "tiff", in any case), in listing order; no hidden files, subfolders or other
    // non-regular files. None when the folder cannot be listed.
    static std::optional<std::vector<Candidate>> candidates(const std::filesystem::path& directory);
    // Modified less than 15 seconds before `now` (a date in the future counts as recent);
    // false when the date cannot be read.
    static bool isRecent(const std::filesystem::path& file, std::chrono::system_clock::time_point now);
    // Reads the size up to `tries` times, pausing between reads, until two reads in a row
    // agree on a size above zero and the file ends whole, or `pause` says stop. True when
    // the file settled.
    static bool waitUntilStable(const std::filesystem::path& file, int tries,
                                const std::function<bool(std::chrono::milliseconds)>& pause);
    // The same for several files at once: each round reads every file not yet settled,
    // then pauses once. Whether each file settled, in the order given.
    static std::vector<bool> waitUntilAllStable(const std::vector<std::filesystem::path>& files, int tries,
                                                const std::function<bool(std::chrono::milliseconds)>& pause);
    // False for a file that begins as a PNG and has no end chunk yet, or that cannot be
    // read as a regular file; true for anything else, which only its size can tell.
    static bool endsWhole(const std::filesystem::path& file);
    static bool hasScreenCaptureFlag(const std::filesystem::path& file);

private:
    class Queue;

    const std::filesystem::path directory_;
    const bool catchingUp_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Queue> queue_;
};

}  // namespace pelmora
