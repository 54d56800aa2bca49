#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "app/LaunchRequest.h"

class QLocalServer;
class QLocalSocket;

namespace pelmora {

// Keeps one running application per user. The first launch holds a lock file and listens
// on a local socket beside it; a later launch finds the lock taken, forwards its request
// over the socket, waits for the answer and exits.
//
// Both live in a folder only the user can enter: $XDG_RUNTIME_DIR when it is the user's
// own and closed to others, else <temp>/pelmora-<uid>, made with mode 0700 and refused
// when it is a link, someone else's or open to others. The socket is owner-only too, and
// every connection's peer must be the same user. A message over the size cap, malformed,
// or not complete within the time-out is refused and the connection closed; a client
// never makes the primary wait.
//
// Main thread; the primary answers between events of its event loop. `forward` runs a
// local event loop until the answer comes, so a primary on the same thread (tests) still
// answers.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Takes a request, starts what it asks for and answers at once: none, or the text to
    // show the user (for a beautify request that found no image).
    using Handler = std::function<LaunchReply(const LaunchRequest&)>;

    struct Forwarded {
        enum class Kind { answered, unreachable };
        Kind kind = Kind::unreachable;
        LaunchReply reply;   // when answered
    };

    static constexpr std::chrono::milliseconds connectionTimeout{3000};
    static constexpr const char* lockName = "pelmora.lock";
    static constexpr const char* socketName = "pelmora.socket";
    static constexpr const char* malformedText = "Pelmora couldn't understand that request.";

    // Over the user's private folder (privateFolder()); over `folder` as given (tests).
    SingleInstance(QObject* parent = nullptr);
    explicit SingleInstance(std::optional<std::filesystem::path> folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder for the lock and socket; none when no safe one can be had.
    static std::optional<std::filesystem::path> privateFolder();

    // True when this is now the one running instance, listening for later launches; false
    // when another instance holds the lock. Without a safe folder this launch runs on its
    // own: true, listening for nothing.
    bool tryBecomePrimary();
    bool isPrimary() const { return primary_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Sends `request` to the primary and waits for its answer, at most `timeout`.
    Forwarded forward(const LaunchRequest& request, std::chrono::milliseconds timeout = connectionTimeout);

    std::optional<std::filesystem::path> socketPath() const;

signals:
    // A request from another launch was taken and answered.
    void requestForwarded(const pelmora::LaunchRequest& request);

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    std::optional<std::filesystem::path> folder_;
    int lockDescriptor_ = -1;
    bool primary_ = false;
    Handler handler_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace pelmora
