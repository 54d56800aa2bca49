#include "app/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/TerminalQuoting.h"

namespace pelmora {
namespace {

// A folder that exists as a real folder (not a link), belongs to this user and is closed
// to everyone else.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// Where the fallback folder goes: $TMPDIR when it names a folder by its full path, else the
// system's temporary folder. Never a relative path, which would part launches made from
// different working folders.
std::filesystem::path temporaryFolder() {
    if (const char* given = std::getenv("TMPDIR"); given && *given == '/') {
        std::error_code error;
        if (std::filesystem::is_directory(given, error)) return given;
    }
    return "/tmp";
}

// A path as trouble names it: from the environment as given, it may hold anything.
std::string named(const std::filesystem::path& path) { return quotedForTerminal(path.native()); }

std::string notPrivateText(const std::filesystem::path& folder) {
    return named(folder) + " is not a folder of this user's alone.";
}

// Removes what stands at `path` (a link is removed, not followed). True when nothing is
// left there.
bool clearAway(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

bool isRegularFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the descriptor's file is still the one at `path`: another launch may have
// replaced what it found there in the meantime.
bool isStillAt(int descriptor, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto descriptor = int(socket.socketDescriptor());
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof credentials && credentials.uid == ::getuid();
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

QByteArray arrayOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Collects one framed message from a socket: none while incomplete; `refused` once it can
// never be complete and valid (a length over the cap, more bytes than announced).
struct MessageReader {
    QByteArray buffer;
    bool refused = false;

    std::optional<QByteArray> take(QLocalSocket& socket) {
        buffer += socket.read(qint64(launch_message::headerSize + launch_message::maxPayload + 1 - buffer.size()));
        if (buffer.size() < qsizetype(launch_message::headerSize)) return std::nullopt;
        const auto length = launch_message::payloadLength(bytesOf(buffer.first(launch_message::headerSize)));
        if (!length) {
            refused = true;
            return std::nullopt;
        }
        const auto whole = qsizetype(launch_message::headerSize + *length);
        if (buffer.size() > whole) {
            refused = true;
            return std::nullopt;
        }
        if (buffer.size() < whole) return std::nullopt;
        return buffer.mid(qsizetype(launch_message::headerSize));
    }
};

// Between attempts to reach a holder that does not listen yet: short at first, since it
// usually is about to, then longer for one that starts slowly.
constexpr std::chrono::milliseconds firstRetryPause{20};
constexpr std::chrono::milliseconds longestRetryPause{200};

// Turns the event loop for `pause`, so that a primary on this thread goes on meanwhile.
void pauseFor(std::chrono::milliseconds pause) {
    QEventLoop loop;
    QTimer::singleShot(pause, &loop, &QEventLoop::quit);
    loop.exec();
}

// The lock is a write lock on the whole lock file, owned by the open file rather than the
// process: it goes when the primary closes the file, or with its process however that ended.
// Whether a launch holds it is asked without taking any lock, so that however often later
// launches ask, they never keep a first launch from taking it.
struct flock wholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;   // from the start, l_len 0 reaching past any end
    return range;
}

bool takeLock(int descriptor) {
    auto range = wholeFile(F_WRLCK);
    return ::fcntl(descriptor, F_OFD_SETLK, &range) == 0;
}

// A lock that another open file holds and that keeps a lock of `type` off this one, with
// l_type F_UNLCK when none does; none when it cannot be told.
std::optional<struct flock> lockInTheWay(int descriptor, short type) {
    auto range = wholeFile(type);
    if (::fcntl(descriptor, F_OFD_GETLK, &range) != 0) return std::nullopt;
    return range;
}

// A running instance's lock: for writing, and held by an open file, which the system tells
// from a process's own record lock (`lockf`, F_SETLK) by giving no process.
bool isRunningInstancesLock(const struct flock& lock) { return lock.l_type == F_WRLCK && lock.l_pid == -1; }

// Whether a launch holds the lock at `lockFile` now.
bool isLocked(const std::filesystem::path& lockFile) {
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    // A running instance only ever locks a regular file there.
    const auto holder = isRegularFile(descriptor) ? lockInTheWay(descriptor, F_RDLCK) : std::nullopt;
    ::close(descriptor);
    return holder && isRunningInstancesLock(*holder);
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    auto folder = privateFolder();
    if (auto* found = std::get_if<std::filesystem::path>(&folder)) folder_ = std::move(*found);
    else trouble_ = std::get<std::string>(std::move(folder));
}

SingleInstance::SingleInstance(std::filesystem::path folder, QObject* parent)
    : SingleInstance(std::move(folder), Patience{}, parent) {}

SingleInstance::SingleInstance(std::filesystem::path folder, Patience patience, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), patience_(patience) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    // Closing the lock file lets the next launch become the primary.
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

std::variant<std::filesystem::path, std::string> SingleInstance::privateFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        if (isPrivateFolder(runtime)) return std::filesystem::path(runtime);
    }
    const std::filesystem::path fallback = temporaryFolder() / ("pelmora-" + std::to_string(::getuid()));
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return "Could not make " + named(fallback) + ": " + std::strerror(errno) + ".";
    }
    // Made by someone else first, or opened up: never used, since its owner could reach
    // the lock and socket.
    if (!isPrivateFolder(fallback)) return notPrivateText(fallback);
    return fallback;
}

std::optional<std::filesystem::path> SingleInstance::socketPath() const {
    if (!folder_) return std::nullopt;
    return *folder_ / socketName;
}

bool SingleInstance::tryBecomePrimary() {
    if (!tryHoldLock()) return false;
    startListening();
    return true;
}

void SingleInstance::startListening() {
    if (lockDescriptor_ >= 0 && !server_) listen();
}

void SingleInstance::stopListening() {
    if (server_) server_->close();
    server_.reset();
    handler_ = nullptr;
}

bool SingleInstance::tryHoldLock() {
    if (primary_) return true;
    primary_ = true;
    if (!folder_) return true;
    if (!isPrivateFolder(*folder_)) {
        trouble_ = notPrivateText(*folder_);
        return true;
    }
    const auto lockFile = *folder_ / lockName;
    // A few rounds, for a launch that finds what another launch is just replacing, or a holder
    // just ending.
    for (int round = 0; round < 3; ++round) {
        const int descriptor =
            ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (descriptor < 0 || !isRegularFile(descriptor)) {
            // A link, a folder, a pipe: nothing of a running instance, which only ever makes
            // a regular file here.
            const int error = errno;
            if (descriptor >= 0) ::close(descriptor);
            struct stat status {};
            const bool planted = ::lstat(lockFile.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
            if (planted && clearAway(lockFile)) continue;
            trouble_ = "Could not make the lock file " + named(lockFile) +
                       (descriptor < 0 ? std::string(": ") + std::strerror(error) : std::string()) + ".";
            return true;
        }
        if (!takeLock(descriptor)) {
            const auto holder = lockInTheWay(descriptor, F_WRLCK);
            ::close(descriptor);
            if (!holder) break;
            if (isRunningInstancesLock(*holder)) {
                primary_ = false;
                return false;
            }
            if (holder->l_type == F_UNLCK) continue;   // its holder just ended
            // Held for reading, or by a process's own lock: another program's, which keeps the
            // lock from every launch alike.
            trouble_ = "Another program holds the lock file " + named(lockFile) + ".";
            return true;
        }
        if (!isStillAt(descriptor, lockFile)) {
            ::close(descriptor);
            continue;
        }
        lockDescriptor_ = descriptor;
        return true;
    }
    trouble_ = "Could not hold the lock file " + named(lockFile) + ".";
    return true;
}

void SingleInstance::listen() {
    // Holding the lock, anything at the socket's name is a crashed instance's or a leftover.
    const auto path = *socketPath();
    clearAway(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(QString::fromStdString(path.string()))) {
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
        return;
    }
    trouble_ = "Could not listen on " + named(path) + ": " + server_->errorString().toStdString() + ".";
    server_.reset();
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    auto reader = std::make_shared<MessageReader>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
    const auto answer = [socket = QPointer<QLocalSocket>(socket), deadline](const LaunchReply& reply) {
        // Gone when the launch that asked gave up waiting.
        if (!socket) return;
        deadline->stop();
        socket->write(arrayOf(launch_message::encode(reply)));
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader, answer, deadline] {
        if (reader->refused) return;
        const auto payload = reader->take(*socket);
        if (reader->refused) {
            answer({malformedText});
            return;
        }
        if (!payload) return;
        reader->refused = true;   // one request per connection
        const auto request = launch_message::decodeRequest(bytesOf(*payload));
        if (!request) {
            answer({malformedText});
            return;
        }
        // The request is whole: the time-out was for the client, the answer is ours.
        deadline->stop();
        if (handler_) handler_(*request, answer);
        else answer({});
        emit requestForwarded(*request);
    });
    deadline->start(patience_.request);
}

SingleInstance::Forwarded SingleInstance::forward(const LaunchRequest& request) {
    using Silence = Forwarded::Silence;
    const auto path = socketPath();
    if (!path) return {};
    QElapsedTimer elapsed;
    elapsed.start();
    const auto message = arrayOf(launch_message::encode(request));
    auto pause = firstRetryPause;
    while (true) {
        const auto left = patience_.listening - std::chrono::milliseconds(elapsed.elapsed());
        if (auto forwarded = tryForward(*path, message, left)) return *forwarded;
        // Nobody listens yet. A holder still starting keeps the lock; one that ended, however
        // it ended, has let it go.
        if (!lockIsHeld()) return {Forwarded::Kind::unreachable, Silence::noHolder, {}};
        const auto stillLeft = patience_.listening - std::chrono::milliseconds(elapsed.elapsed());
        if (stillLeft <= std::chrono::milliseconds::zero()) {
            return {Forwarded::Kind::unreachable, Silence::notListening, {}};
        }
        pauseFor(std::min(pause, stillLeft));
        pause = std::min(pause * 2, longestRetryPause);
    }
}

std::optional<SingleInstance::Forwarded> SingleInstance::tryForward(const std::filesystem::path& path,
                                                                    const QByteArray& message,
                                                                    std::chrono::milliseconds connecting) {
    QLocalSocket socket;
    QEventLoop loop;
    MessageReader reader;
    std::optional<LaunchReply> reply;
    bool connected = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        connected = true;
        socket.write(message);
        deadline.start(std::max(std::chrono::milliseconds(1), patience_.answer));
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (const auto payload = reader.take(socket)) {
            reply = launch_message::decodeReply(bytesOf(*payload));
            loop.quit();
        } else if (reader.refused) {
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        if (error != QLocalSocket::PeerClosedError) loop.quit();
    });
    deadline.start(std::max(std::chrono::milliseconds(1), connecting));
    socket.connectToServer(QString::fromStdString(path.string()));
    if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
    // What arrived together with the close is still read.
    if (!reply && socket.bytesAvailable() > 0) {
        if (const auto payload = reader.take(socket)) reply = launch_message::decodeReply(bytesOf(*payload));
    }
    if (reply) return Forwarded{Forwarded::Kind::answered, Forwarded::Silence::none, *reply};
    if (connected) return Forwarded{Forwarded::Kind::unreachable, Forwarded::Silence::noAnswer, {}};
    return std::nullopt;
}

bool SingleInstance::lockIsHeld() const { return folder_ && isLocked(*folder_ / lockName); }

}  // namespace pelmora
