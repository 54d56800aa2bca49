#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

class QSocketNotifier;

namespace pelmora::platform {

// Tells its owner when entries of one folder finished changing: a file closed after
// writing, moved in, deleted or moved out. Built on inotify, asking for no bare creation
// (a tool that creates a file and then writes it is reported once, when it closes it).
//
// Lives on the thread that made it, which must run a Qt event loop; the handler is called
// there, once for everything the kernel had queued (a batch), never from inside another
// call. Destroy it on that thread. The handler must not destroy this object.
//
// When the folder itself is deleted, moved away or unmounted the batch says so and no
// further batch follows: the path no longer names the folder that was watched. A change
// of the folder's own permissions or owner is reported too, since it may stop the folder
// being read while its events go on.
class FolderEvents {
public:
    struct Event {
        enum class Kind { written, movedIn, deleted, movedOut };
        Kind kind;
        std::string name;  // the entry's name inside the folder
        bool operator==(const Event&) const = default;
    };
    struct Batch {
        std::vector<Event> events;  // in the order they happened
        bool overflowed = false;    // the kernel dropped events: assume anything changed
        bool folderGone = false;
        bool folderChanged = false;  // the folder's own attributes changed (mode, owner)
    };
    using Handler = std::function<void(const Batch&)>;

    // Starts watching; none, with `error` set, when the path is not a folder that can be
    // read or the user's watch limit is reached.
    static std::unique_ptr<FolderEvents> watch(const std::filesystem::path& folder, Handler handler,
                                               std::error_code& error);

    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // False once the folder is gone.
    bool isWatching() const;

private:
    FolderEvents(int descriptor, int watch, Handler handler);
    void drain();
    void end();

    int descriptor_;
    int watch_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pelmora::platform
