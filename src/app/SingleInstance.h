#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>

#include "app/LaunchRequest.h"

class QLocalServer;
class QLocalSocket;

namespace pelmora {

// Keeps one running application per user. The first launch holds a lock file and listens
// on a local socket beside it; a later launch finds the lock taken, forwards its request
// over the socket, waits for the answer and exits. Finding out whether the lock is held
// takes no lock, so however often later launches ask, exactly one launch holds it.
//
// Both live in a folder only the user can enter, the first of these that can hold the lock:
// $XDG_RUNTIME_DIR when it is the user's own and closed to others; pelmora-<uid> in $TMPDIR
// when that names a folder by its full path; pelmora-<uid> in /tmp. The pelmora-<uid>
// folders are made with mode 0700, and any folder is refused when it is a link, someone
// else's or open to others. A folder where the lock file cannot be made, opened for writing
// or cleared of what was left at its name is passed over too: what keeps one launch of the
// user out keeps every launch of the user out, so all of them go on to the same next folder.
//
// Anything but a regular file at the lock's name is the user's own leftover there: it is
// replaced by a lock file made under a fresh name and renamed into place, by one launch at a
// time, so that clearing it never removes the lock file of another launch. Anything at all
// at the socket's name once the lock is held is a leftover too and is replaced. The socket
// is owner-only, and every connection's peer must be the same user. A message over the size
// cap, malformed, or not complete within the time-out is refused and the connection closed;
// a client never makes the primary wait.
//
// A running instance holds the lock as a write lock of its open file. A lock of another
// kind on the lock file (for reading, or a process's own record lock) is another program's:
// the launch runs without the guard, as it does when no folder can hold the lock or no
// socket can listen, and trouble() says why, for the user to read.
//
// A later launch that finds the lock held but nobody listening yet keeps trying: the
// holder may still be building its application, which a cold or busy machine makes slow.
// It gives up when the holder ends (the lock goes with its process, however it ended),
// when the holder has not listened within a generous patience, or when the holder took the
// request and gave no answer in time.
//
// Main thread; the primary answers between events of its event loop. `forward` runs a
// local event loop until the answer comes, so a primary on the same thread (tests) still
// answers.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Takes a request, starts what it asks for and passes the answer on, at once or later
    // on the main thread: none, or the text to show the user (for a beautify request that
    // found no image).
    using Reply = std::function<void(const LaunchReply&)>;
    using Handler = std::function<void(const LaunchRequest&, Reply)>;

    struct Forwarded {
        enum class Kind { answered, unreachable };
        // Why a request went unanswered: nobody holds the lock (its holder ended, or there
        // never was one), the holder did not listen within the patience, or it took the
        // request and gave no answer.
        enum class Silence { none, noHolder, notListening, noAnswer };
        Kind kind = Kind::unreachable;
        Silence silence = Silence::noHolder;
        LaunchReply reply;   // when answered
    };

    // How long each side waits for the other.
    struct Patience {
        // A later launch, for a holder of the lock to listen: starting the application may
        // take many seconds on a cold or busy machine.
        std::chrono::milliseconds listening{60000};
        // The primary, for a connection to bring its whole request; a client never makes
        // it wait longer.
        std::chrono::milliseconds request{3000};
        // A later launch, for the answer once its request is sent: a request that opens or
        // beautifies is answered once its image has decoded, and one taken by a primary that
        // has only just begun to listen once that has started.
        std::chrono::milliseconds answer{30000};
    };

    static constexpr const char* lockName = "pelmora.lock";
    static constexpr const char* socketName = "pelmora.socket";
    static constexpr const char* malformedText = "Pelmora couldn't understand that request.";

    // A folder that may hold the lock and socket; made, with mode 0700, when `made` and missing.
    struct Place {
        std::filesystem::path folder;
        bool made = false;

        bool operator==(const Place&) const = default;
    };

    // Over the user's places (places()); over `places` tried in order, or over `folder` alone
    // (tests).
    SingleInstance(QObject* parent = nullptr);
    SingleInstance(std::vector<Place> places, Patience patience, QObject* parent = nullptr);
    explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr);
    SingleInstance(std::filesystem::path folder, Patience patience, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Where a launch of this user looks for the lock, in the order it tries them, as the
    // environment names them; `systemTemporary` stands for /tmp (tests).
    static std::vector<Place> places(const std::filesystem::path& systemTemporary = "/tmp");

    // True when this is now the one running instance, listening for later launches; false
    // when another instance holds the lock. Without a safe folder or lock file this launch
    // runs on its own: true, listening for nothing, with trouble() set.
    bool tryBecomePrimary();
    // The same in two steps: the lock alone, which needs no application object, so a later
    // launch learns that it only forwards before it makes the costlier one a primary needs;
    // then, once the application exists, listening. Listening again does nothing.
    bool tryHoldLock();
    void startListening();
    // Takes no more requests; the lock is kept until this goes. For an application whose
    // event loop has ended before the application object goes.
    void stopListening();
    // Why this launch has no single-instance guard, or why later launches cannot reach it.
    const std::optional<std::string>& trouble() const { return trouble_; }
    bool isPrimary() const { return primary_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Sends `request` to the primary and waits for its answer, within the patience.
    Forwarded forward(const LaunchRequest& request);

    // Beside the lock this launch holds or found held; over a folder given alone, there from
    // the start.
    std::optional<std::filesystem::path> socketPath() const;
    // Whether a launch holds the lock now, as a later launch asks between its tries to reach it.
    bool lockIsHeld() const;

signals:
    // A request from another launch was taken and answered.
    void requestForwarded(const pelmora::LaunchRequest& request);

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);
    void listen();
    // Connects and asks once; none when nobody listens.
    std::optional<Forwarded> tryForward(const std::filesystem::path& socket, const QByteArray& message,
                                        std::chrono::milliseconds connecting);

    std::vector<Place> places_;
    std::optional<std::filesystem::path> folder_;
    Patience patience_;
    std::optional<std::string> trouble_;
    int lockDescriptor_ = -1;
    bool primary_ = false;
    Handler handler_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace pelmora
