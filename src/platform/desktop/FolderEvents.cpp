#include "platform/desktop/FolderEvents.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>

namespace pelmora::platform {
namespace {

constexpr std::uint32_t entryEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// IN_ATTRIB comes for the entries too; only the folder's own (nameless) one is kept.
constexpr std::uint32_t folderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;
constexpr std::uint32_t goneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Bounds one drain, so a folder that never stops changing still lets the thread breathe;
// the notifier fires again for what is left.
constexpr int readsPerDrain = 16;

std::optional<FolderEvents::Event::Kind> kindOf(std::uint32_t mask) {
    using Kind = FolderEvents::Event::Kind;
    if (mask & IN_CLOSE_WRITE) return Kind::written;
    if (mask & IN_MOVED_TO) return Kind::movedIn;
    if (mask & IN_DELETE) return Kind::deleted;
    if (mask & IN_MOVED_FROM) return Kind::movedOut;
    return std::nullopt;
}

// Appends the events of one read; the kernel hands out whole records, but a record that
// would run past the end is ignored rather than trusted.
void parse(const char* bytes, std::size_t count, FolderEvents::Batch& batch) {
    std::size_t offset = 0;
    while (count - offset >= sizeof(inotify_event)) {
        inotify_event header;
        std::memcpy(&header, bytes + offset, sizeof header);
        const std::size_t nameSpace = header.len;
        if (nameSpace > count - offset - sizeof header) return;
        const char* name = bytes + offset + sizeof header;
        offset += sizeof header + nameSpace;

        if (header.mask & IN_Q_OVERFLOW) batch.overflowed = true;
        if (header.mask & goneEvents) batch.folderGone = true;
        if ((header.mask & IN_ATTRIB) && nameSpace == 0) batch.folderChanged = true;
        const auto kind = kindOf(header.mask);
        if (!kind || nameSpace == 0) continue;
        std::string entry(name, ::strnlen(name, nameSpace));
        if (!entry.empty()) batch.events.push_back({*kind, std::move(entry)});
    }
}

}  // namespace

std::unique_ptr<FolderEvents> FolderEvents::watch(const std::filesystem::path& folder, Handler handler,
                                                  std::error_code& error) {
    error.clear();
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    const int watch = ::inotify_add_watch(descriptor, folder.c_str(), entryEvents | folderEvents | IN_ONLYDIR);
    if (watch < 0) {
        error = std::error_code(errno, std::generic_category());
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FolderEvents>(new FolderEvents(descriptor, watch, std::move(handler)));
}

FolderEvents::FolderEvents(int descriptor, int watch, Handler handler)
    : descriptor_(descriptor), watch_(watch), handler_(std::move(handler)),
      notifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

FolderEvents::~FolderEvents() {
    notifier_.reset();
    // Closing the inotify descriptor removes its watch too.
    ::close(descriptor_);
}

bool FolderEvents::isWatching() const { return watch_ >= 0; }

void FolderEvents::drain() {
    // Aligned for the records the kernel writes; large enough for many at a time.
    alignas(inotify_event) char buffer[64 * 1024];
    Batch batch;
    for (int round = 0; round < readsPerDrain; ++round) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        parse(buffer, std::size_t(count), batch);
    }
    if (batch.folderGone) end();
    if (batch.events.empty() && !batch.overflowed && !batch.folderGone && !batch.folderChanged) return;
    handler_(batch);
}

void FolderEvents::end() {
    if (watch_ < 0) return;
    notifier_->setEnabled(false);
    // After a move the kernel still watches the folder under its new name; nothing of it
    // is wanted any more.
    ::inotify_rm_watch(descriptor_, watch_);
    watch_ = -1;
}

}  // namespace pelmora::platform
