#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {
namespace {

// A folder that exists as a real folder (not a link), belongs to this user and is closed
// to everyone else.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

std::string notPrivateText(const std::filesystem::path& folder) {
    return folder.string() + " is not a folder of this user's alone.";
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
    const std::filesystem::path fallback =
        std::filesystem::path(QDir::tempPath().toStdString()) / ("pelmora-" + std::to_string(::getuid()));
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return "Could not make " + fallback.string() + ": " + std::strerror(errno) + ".";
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
    // A few rounds, for a launch that finds what another launch is just replacing.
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
            trouble_ = "Could not make the lock file " + lockFile.string() +
                       (descriptor < 0 ? std::string(": ") + std::strerror(error) : std::string()) + ".";
            return true;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            primary_ = false;
            return false;
        }
        if (!isStillAt(descriptor, lockFile)) {
            ::close(descriptor);
            continue;
        }
        lockDescriptor_ = descriptor;
        return true;
    }
    trouble_ = "Could not hold the lock file " + lockFile.string() + ".";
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
    trouble_ = "Could not listen on " + path.string() + ": " + server_->errorString().toStdString() + ".";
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
    const auto timeout = patience_.listening;
    const auto path = socketPath();
    if (!path) return {};
    QElapsedTimer elapsed;
    elapsed.start();
    const auto message = arrayOf(launch_message::encode(request));

    // The primary may hold the lock a moment before it listens: try again until the
    // time-out.
    while (elapsed.elapsed() < timeout.count()) {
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
            deadline.start(std::max<qint64>(1, patience_.answer.count()));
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
        deadline.start(std::max<qint64>(1, timeout.count() - elapsed.elapsed()));
        socket.connectToServer(QString::fromStdString(path->string()));
        if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
        // What arrived together with the close is still read.
        if (!reply && socket.bytesAvailable() > 0) {
            if (const auto payload = reader.take(socket)) reply = launch_message::decodeReply(bytesOf(*payload));
        }
        if (reply) return {Forwarded::Kind::answered, *reply};
        if (connected) return {};
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return {};
}

}  // namespace pelmora
