#include "intake/ScreenshotWatcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include <QObject>
#include <QThread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "intake/SeenNames.h"
#include "platform/desktop/FolderEvents.h"
#include "platform/desktop/ScreenCaptureDomain.h"
#include "platform/desktop/ScreenCaptureMark.h"
#include "platform/desktop/WrittenFiles.h"

namespace pelmora {
namespace {

using platform::FolderEvents;
using platform::ScreenCaptureDomain;

bool isAcceptedExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    // "tif" is left out on purpose: the screenshot tool never writes it. A constant array has
    // nothing to destroy at exit, where a watcher's thread may have read it last.
    static constexpr std::array<std::string_view, 5> accepted{"png", "jpg", "jpeg", "heic", "tiff"};
    return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

using TimePoint = std::chrono::system_clock::time_point;

// A file date as a time point, exact to the nanosecond. Dates beyond about 146 years from
// 1970 are held at that limit, so differences between two of them never overflow.
TimePoint timePoint(const timespec& time) {
    using std::chrono::nanoseconds;
    constexpr std::int64_t limit = std::int64_t(1) << 62;
    constexpr std::int64_t limitSeconds = limit / 1'000'000'000 - 1;
    const std::int64_t wholeSeconds = std::clamp<std::int64_t>(time.tv_sec, -limitSeconds, limitSeconds);
    const std::int64_t since = wholeSeconds * 1'000'000'000 + std::clamp<std::int64_t>(time.tv_nsec, 0, 999'999'999);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(nanoseconds(since)));
}

// A date in the future is recent too.
bool isWithinRecency(TimePoint now, TimePoint modified) {
    return now - modified < std::chrono::duration<double>(ScreenshotWatcher::recencyWindow);
}

// Closes a listed folder however the listing ends.
struct FolderListing {
    explicit FolderListing(const std::filesystem::path& folder) : handle(::opendir(folder.c_str())) {}
    ~FolderListing() {
        if (handle) ::closedir(handle);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    DIR* handle;
};

}  // namespace

// The watcher's state, living on its queue's thread; only `release` is called from the
// owner's thread.
class ScreenshotWatcher::Queue : public QObject {
public:
    Queue(std::filesystem::path directory, ScreenshotHandler onScreenshot, FailureHandler onFailure,
          ReadyHandler onReady, bool catchingUp, Timing timing, std::shared_ptr<SeenNames> seen)
        : directory_(std::move(directory)), onScreenshot_(std::move(onScreenshot)),
          onFailure_(std::move(onFailure)), onReady_(std::move(onReady)), catchingUp_(catchingUp),
          timing_(std::move(timing)), seen_(seen ? std::move(seen) : std::make_shared<SeenNames>()) {}

    void attach();
    void detach() { source_.reset(); }
    void release();

private:
    void rescan(const FolderEvents::Batch* batch);
    bool pause(std::chrono::milliseconds interval);
    void fail();
    // Calls `call` unless the watcher was released. A release waits for a call under way,
    // so nothing is reported once it has returned.
    template <class Call>
    void report(Call&& call);

    const std::filesystem::path directory_;
    const ScreenshotHandler onScreenshot_;
    const FailureHandler onFailure_;
    const ReadyHandler onReady_;
    const bool catchingUp_;
    const Timing timing_;
    const std::shared_ptr<SeenNames> seen_;

    std::unique_ptr<FolderEvents> source_;

    std::atomic<bool> released_ = false;
    std::mutex releaseMutex_;  // held by a release and by every report; with `woken_`, cuts a pause short
    std::condition_variable woken_;
};

void ScreenshotWatcher::Queue::attach() {
    if (source_ || released_) return;
    if (!candidates(directory_)) return fail();

    // Events start before the folder is remembered, so a file finished in between is
    // either remembered or announced.
    std::error_code error;
    auto events = FolderEvents::watch(directory_, [this](const FolderEvents::Batch& batch) { rescan(&batch); }, error);
    if (!events) return fail();

    const auto now = timing_.now();
    for (const Candidate& candidate : candidates(directory_).value_or(std::vector<Candidate>{})) {
        // Catching up, what was saved while the folder was not watched is looked at below.
        if (catchingUp_ && candidate.modified && isWithinRecency(now, *candidate.modified)) continue;
        seen_->insert(candidate.name);
    }
    seen_->markSeeded();
    source_ = std::move(events);
    report([this] {
        if (onReady_) onReady_();
    });
    if (catchingUp_) rescan(nullptr);
}

void ScreenshotWatcher::Queue::release() {
    {
        std::lock_guard lock(releaseMutex_);
        released_ = true;
    }
    woken_.notify_all();
}

template <class Call>
void ScreenshotWatcher::Queue::report(Call&& call) {
    std::lock_guard lock(releaseMutex_);
    if (!released_) call();
}

void ScreenshotWatcher::Queue::fail() {
    report([this] {
        if (onFailure_) onFailure_(unreadableMessage(directory_));
    });
}

void ScreenshotWatcher::Queue::rescan(const FolderEvents::Batch* batch) {
    if (released_) return;
    if (batch && batch->folderGone) return fail();
    // A folder made unreadable raises no other event: its listing failing is the only sign.
    if (batch && batch->folderChanged && !candidates(directory_)) return fail();

    // Without a batch (catching up) or after lost events every new name is looked at;
    // otherwise only names whose writing finished, so a file still being written waits
    // for its own close.
    const bool everyNewName = !batch || batch->overflowed;
    std::unordered_set<std::string> arrived;
    if (batch) {
        for (const auto& event : batch->events) {
            using Kind = FolderEvents::Event::Kind;
            if (event.kind == Kind::written || event.kind == Kind::movedIn) arrived.insert(event.name);
        }
    }
    if (!everyNewName && arrived.empty()) return;

    const auto listed = candidates(directory_);
    if (!listed) return;
    std::vector<const Candidate*> fresh;
    std::vector<std::filesystem::path> files;
    for (const Candidate& candidate : *listed) {
        if (seen_->contains(candidate.name)) continue;
        if (!everyNewName && !arrived.contains(candidate.name)) continue;
        fresh.push_back(&candidate);
        files.push_back(candidate.file);
    }
    // The new files settle together, so a folder that fills with many at once costs a few
    // pauses rather than one per file, and the last of them is still recent when reported.
    const std::vector<bool> settled =
        waitUntilAllStable(files, settlingReads, [this](auto interval) { return pause(interval); });
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (released_) return;
        // Not judged while unfinished: the close that finishes it brings it back.
        if (!settled[i]) continue;
        // Judged once: a file that fails a test now is never looked at again.
        seen_->insert(fresh[i]->name);
        const auto& file = files[i];
        if (!isRecent(file, timing_.now())) continue;
        // What this application saved is never a new screenshot, whatever the folder.
        if (platform::WrittenFiles::shared().contains(file)) continue;
        if (!hasScreenCaptureFlag(file)) continue;
        report([this, &file] {
            if (onScreenshot_) onScreenshot_(file);
        });
    }
}

bool ScreenshotWatcher::Queue::pause(std::chrono::milliseconds interval) {
    if (timing_.pause) return timing_.pause(interval) && !released_;
    std::unique_lock lock(releaseMutex_);
    woken_.wait_for(lock, interval, [this] { return released_.load(); });
    return !released_;
}

ScreenshotWatcher::Timing ScreenshotWatcher::Timing::system() {
    return {[] { return std::chrono::system_clock::now(); }, {}};
}

ScreenshotWatcher::ScreenshotWatcher(std::filesystem::path directory, ScreenshotHandler onScreenshot,
                                     FailureHandler onFailure, ReadyHandler onReady, bool catchingUp,
                                     Timing timing, std::shared_ptr<SeenNames> seen)
    : directory_(std::move(directory)), catchingUp_(catchingUp), thread_(std::make_unique<QThread>()) {
    if (!timing.now) timing.now = Timing::system().now;
    queue_ = std::make_unique<Queue>(directory_, std::move(onScreenshot), std::move(onFailure), std::move(onReady),
                                     catchingUp, std::move(timing), std::move(seen));
    thread_->setObjectName(QString::fromUtf8(queueLabel.data(), qsizetype(queueLabel.size())));
    queue_->moveToThread(thread_.get());
    thread_->start(QThread::LowPriority);
}

ScreenshotWatcher::~ScreenshotWatcher() {
    queue_->release();
    // The folder's events end on their own thread; then the thread ends, and with it any
    // work still scheduled.
    QMetaObject::invokeMethod(
        queue_.get(),
        [queue = queue_.get()] {
            queue->detach();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_->wait();
    queue_.reset();
}

void ScreenshotWatcher::start() {
    QMetaObject::invokeMethod(queue_.get(), [queue = queue_.get()] { queue->attach(); }, Qt::QueuedConnection);
}

void ScreenshotWatcher::stop() {
    QMetaObject::invokeMethod(queue_.get(), [queue = queue_.get()] { queue->detach(); }, Qt::QueuedConnection);
}

std::filesystem::path ScreenshotWatcher::screenshotFolder() {
    return ScreenCaptureDomain::current().makingScreenshotFolder();
}

std::filesystem::path ScreenshotWatcher::screenshotFolder(const ScreenCaptureDomain& domain) {
    return domain.screenshotFolder();
}

std::optional<std::string> ScreenshotWatcher::captureDestination() {
    return captureDestination(ScreenCaptureDomain::current());
}

std::optional<std::string> ScreenshotWatcher::captureDestination(const ScreenCaptureDomain& domain) {
    return destinationName(domain.target());
}

std::optional<std::string> ScreenshotWatcher::destinationName(const std::optional<std::string>& target) {
    if (!target || target->empty() || *target == "file") return std::nullopt;
    if (*target == "clipboard") return "the clipboard";
    if (*target == "mail") return "Mail";
    if (*target == "messages") return "Messages";
    if (*target == "preview") return "Preview";
    return "another app";
}

std::string ScreenshotWatcher::unreadableMessage(const std::filesystem::path& folder) {
    return unreadableMessage(folder, ScreenCaptureDomain::current());
}

std::string ScreenshotWatcher::unreadableMessage(const std::filesystem::path& folder,
                                                 const ScreenCaptureDomain& domain) {
    return "Pelmora can't read " + domain.abbreviatingTilde(folder) + ", so it can't see new screenshots. " +
           "Check that the folder exists and that you have permission to read it.";
}

std::optional<std::vector<ScreenshotWatcher::Candidate>> ScreenshotWatcher::candidates(
    const std::filesystem::path& directory) {
    FolderListing listing(directory);
    if (!listing.handle) return std::nullopt;
    std::vector<Candidate> found;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.handle);
        if (!entry) {
            if (errno != 0) return std::nullopt;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name.starts_with('.') || !isAcceptedExtension(name)) continue;
        struct stat status {};
        const bool statusRead = ::fstatat(::dirfd(listing.handle), entry->d_name, &status, 0) == 0;
        // A FIFO or a device named like an image would hang whoever reads it.
        if (statusRead && !S_ISREG(status.st_mode)) continue;
        found.push_back({directory / entry->d_name, std::string(name),
                         statusRead ? std::optional(timePoint(status.st_mtim)) : std::nullopt});
    }
    return found;
}

bool ScreenshotWatcher::isRecent(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    return isWithinRecency(now, timePoint(status.st_mtim));
}

bool ScreenshotWatcher::waitUntilStable(const std::filesystem::path& file, int tries,
                                        const std::function<bool(std::chrono::milliseconds)>& pause) {
    return waitUntilAllStable({file}, tries, pause).front();
}

std::vector<bool> ScreenshotWatcher::waitUntilAllStable(const std::vector<std::filesystem::path>& files, int tries,
                                                        const std::function<bool(std::chrono::milliseconds)>& pause) {
    struct Settling {
        std::size_t index;
        long long previous = -1;
    };
    std::vector<bool> settled(files.size(), false);
    std::vector<Settling> unsettled;
    for (std::size_t i = 0; i < files.size(); ++i) unsettled.push_back({i});
    for (int read = 0; read < tries && !unsettled.empty(); ++read) {
        std::erase_if(unsettled, [&](Settling& each) {
            const std::filesystem::path& file = files[each.index];
            struct stat status {};
            const long long size = ::stat(file.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
            if (size > 0 && size == each.previous && endsWhole(file)) {
                settled[each.index] = true;
                return true;
            }
            each.previous = size;
            return false;
        });
        if (unsettled.empty() || !pause(settlingInterval)) break;
    }
    return settled;
}

bool ScreenshotWatcher::endsWhole(const std::filesystem::path& file) {
    // O_NONBLOCK: whatever took the file's place since it was listed, opening never waits.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;

    static constexpr unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char start[sizeof pngSignature] = {};
    if (::pread(fd, start, sizeof start, 0) != ssize_t(sizeof start) ||
        !std::equal(std::begin(start), std::end(start), std::begin(pngSignature))) {
        return true;
    }
    // The end chunk closes every PNG; a little trailing slack some writers leave is allowed.
    constexpr off_t tail = 64;
    char ending[tail] = {};
    const off_t from = std::max<off_t>(0, status.st_size - tail);
    const ssize_t read = ::pread(fd, ending, std::size_t(status.st_size - from), from);
    if (read <= 0) return false;
    return std::string_view(ending, std::size_t(read)).find("IEND") != std::string_view::npos;
}

bool ScreenshotWatcher::hasScreenCaptureFlag(const std::filesystem::path& file) {
    return platform::ScreenCaptureMark::isMarked(file);
}

}  // namespace pelmora
