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
#include <stdio.h>
#include <sys/file.h>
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

// A path as trouble names it: from the environment as given, it may hold anything.
std::string named(const std::filesystem::path& path) { return quotedForTerminal(path.native()); }

std::string notPrivateText(const std::filesystem::path& folder) {
    return named(folder) + " is not a folder of this user's alone.";
}

// Removes what stands at `path` (a link is removed, not followed). No error when nothing is
// left there.
std::error_code clearAway(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error;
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

constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Whether a launch holds the lock at `lockFile` now.
bool isLocked(const std::filesystem::path& lockFile) {
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | openFlags);
    if (descriptor < 0) return false;
    // A running instance only ever locks a regular file there.
    const auto holder = isRegularFile(descriptor) ? lockInTheWay(descriptor, F_RDLCK) : std::nullopt;
    ::close(descriptor);
    return holder && isRunningInstancesLock(*holder);
}

// Something other than a regular file at `path`: a running instance only ever makes a
// regular file at the lock's name.
bool isLeftover(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::string reason(const std::string& what, int error) { return what + ": " + std::strerror(error) + "."; }

// How a try at one place ended.
struct Attempt {
    enum class Kind {
        holds,          // this launch holds the lock there: `descriptor`
        heldThere,      // a running instance holds it there
        next,           // the place cannot hold the lock, for any launch of the user: `why`
        runsUnguarded,  // no launch can have the lock now: `why`
        again,          // what was there changed meanwhile
    };
    Kind kind;
    int descriptor = -1;
    std::string why;

    static Attempt holding(int descriptor) { return {Kind::holds, descriptor, {}}; }
    static Attempt ofKind(Kind kind) { return {kind, -1, {}}; }
    static Attempt because(Kind kind, std::string why) { return {kind, -1, std::move(why)}; }
};

// Holds the folder's own lock for as long as it lives, so that launches replace what is at
// the lock's name one at a time.
class Replacing {
public:
    explicit Replacing(const std::filesystem::path& folder)
        : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        if (descriptor_ < 0) {
            error_ = errno;
            return;
        }
        int taken = 0;
        while ((taken = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {}
        if (taken == 0) return;
        error_ = errno;
        ::close(descriptor_);
        descriptor_ = -1;
    }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;
    ~Replacing() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    // Why the folder's lock could not be had; 0 when it is held.
    int error() const { return error_; }

private:
    int descriptor_;
    int error_ = 0;
};

// Puts a lock file of this launch's own, made under a fresh name and already locked, in place
// of `left`, which stands at `lockFile`. 0, or why it could not.
int renameIntoPlace(const std::string& fresh, const std::filesystem::path& lockFile, const struct stat& left) {
    if (!S_ISDIR(left.st_mode)) return ::rename(fresh.c_str(), lockFile.c_str()) == 0 ? 0 : errno;
    // A file cannot take a folder's name: the folder goes first, and the file only takes the
    // name while it is free, since a launch may meanwhile have made a lock file there.
    if (const auto error = clearAway(lockFile)) return error.value();
    return ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, lockFile.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Replaces the leftover at the lock's name with a lock file of this launch's own, made under a
// fresh name, locked and then renamed into place. Only what is not a regular file is ever
// replaced, and one launch at a time: a regular file there is another launch's lock file, or
// about to be, and is never touched.
Attempt replaceLeftover(const std::filesystem::path& folder) {
    using Kind = Attempt::Kind;
    const auto lockFile = folder / SingleInstance::lockName;
    const auto cannot = [&lockFile](int error) {
        return Attempt::because(Kind::next, reason("Could not replace what was left at " + named(lockFile), error));
    };
    const Replacing replacing(folder);
    if (replacing.error() != 0) return cannot(replacing.error());
    struct stat left {};
    if (::lstat(lockFile.c_str(), &left) != 0 || S_ISREG(left.st_mode)) return Attempt::ofKind(Kind::again);
    std::string fresh = (folder / (std::string(SingleInstance::lockName) + ".XXXXXX")).native();
    const int descriptor = ::mkostemp(fresh.data(), O_CLOEXEC);   // mode 0600
    if (descriptor < 0) return cannot(errno);
    // Nobody knows of the file yet: the lock is this launch's at once, and the file comes into
    // place already held.
    const int error = takeLock(descriptor) ? renameIntoPlace(fresh, lockFile, left) : errno;
    if (error == 0) return Attempt::holding(descriptor);
    ::unlink(fresh.c_str());
    ::close(descriptor);
    if (error == EEXIST) return Attempt::ofKind(Kind::again);
    return cannot(error);
}

// Opens the lock file at its name and takes the lock, or tells who has it.
Attempt lockInPlace(const std::filesystem::path& lockFile) {
    using Kind = Attempt::Kind;
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | openFlags, 0600);
    const int error = errno;
    if (descriptor < 0 || !isRegularFile(descriptor)) {
        if (descriptor >= 0) ::close(descriptor);
        if (isLeftover(lockFile)) return replaceLeftover(lockFile.parent_path());
        // A leftover opened, or refused as a link, a folder or a socket, that another launch
        // has replaced since.
        if (descriptor >= 0 || error == ELOOP || error == EISDIR || error == ENXIO) return Attempt::ofKind(Kind::again);
        // A file or folder the user may not write, alike for every launch of the user.
        return Attempt::because(Kind::next, reason("Could not make the lock file " + named(lockFile), error));
    }
    if (takeLock(descriptor)) return Attempt::holding(descriptor);
    const auto holder = lockInTheWay(descriptor, F_WRLCK);
    ::close(descriptor);
    if (!holder) return Attempt::because(Kind::runsUnguarded, "Could not hold the lock file " + named(lockFile) + ".");
    if (holder->l_type == F_UNLCK) return Attempt::ofKind(Kind::again);   // its holder just ended
    if (isRunningInstancesLock(*holder)) return Attempt::ofKind(Kind::heldThere);
    // Held for reading, or by a process's own lock: another program's, which keeps the lock
    // from every launch alike.
    return Attempt::because(Kind::runsUnguarded, "Another program holds the lock file " + named(lockFile) + ".");
}

// Takes the lock in `place`, or tells why not.
Attempt lockAt(const SingleInstance::Place& place) {
    using Kind = Attempt::Kind;
    const auto& folder = place.folder;
    if (place.made && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return Attempt::because(Kind::next, reason("Could not make " + named(folder), error));
    }
    // Made by someone else first, or opened up: never used, since its owner could reach the
    // lock and socket.
    if (!isPrivateFolder(folder)) return Attempt::because(Kind::next, notPrivateText(folder));
    const auto lockFile = folder / SingleInstance::lockName;
    // A few rounds, for a launch that finds what another launch is just replacing, or a holder
    // just ending.
    for (int round = 0; round < 3; ++round) {
        auto attempt = lockInPlace(lockFile);
        if (attempt.kind == Kind::holds && !isStillAt(attempt.descriptor, lockFile)) {
            ::close(attempt.descriptor);
            continue;
        }
        if (attempt.kind != Kind::again) return attempt;
    }
    return Attempt::because(Kind::runsUnguarded, "Could not hold the lock file " + named(lockFile) + ".");
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(places(), Patience{}, parent) {}

SingleInstance::SingleInstance(std::vector<Place> places, Patience patience, QObject* parent)
    : QObject(parent), places_(std::move(places)), patience_(patience) {}

SingleInstance::SingleInstance(std::filesystem::path folder, QObject* parent)
    : SingleInstance(std::move(folder), Patience{}, parent) {}

SingleInstance::SingleInstance(std::filesystem::path folder, Patience patience, QObject* parent)
    : QObject(parent), places_{{folder}}, folder_(std::move(folder)), patience_(patience) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    // Closing the lock file lets the next launch become the primary.
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

std::vector<SingleInstance::Place> SingleInstance::places(const std::filesystem::path& systemTemporary) {
    std::vector<Place> found;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') found.push_back({runtime});
    const std::string own = "pelmora-" + std::to_string(::getuid());
    // Never a relative TMPDIR, which would part launches made from different working folders.
    if (const char* temporary = std::getenv("TMPDIR"); temporary && *temporary == '/') {
        std::error_code error;
        if (std::filesystem::is_directory(temporary, error)) found.push_back({std::filesystem::path(temporary) / own, true});
    }
    const Place system{systemTemporary / own, true};
    if (found.empty() || found.back().folder.lexically_normal() != system.folder.lexically_normal()) {
        found.push_back(system);
    }
    return found;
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
    using Kind = Attempt::Kind;
    if (primary_) return true;
    primary_ = true;
    std::vector<std::string> reasons;
    for (const auto& place : places_) {
        auto attempt = lockAt(place);
        if (attempt.kind == Kind::next) {
            reasons.push_back(std::move(attempt.why));
            continue;
        }
        if (attempt.kind == Kind::runsUnguarded) {
            reasons.push_back(std::move(attempt.why));
            break;
        }
        folder_ = place.folder;
        if (attempt.kind == Kind::heldThere) {
            primary_ = false;
            return false;
        }
        lockDescriptor_ = attempt.descriptor;
        return true;
    }
    trouble_ = reasons.empty() ? "No folder to hold the lock in." : joined(reasons);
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
