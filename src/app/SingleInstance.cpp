#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>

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

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(privateFolder(), parent) {}

SingleInstance::SingleInstance(std::optional<std::filesystem::path> folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    // Closing the lock file lets the next launch become the primary.
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

std::optional<std::filesystem::path> SingleInstance::privateFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        if (isPrivateFolder(runtime)) return std::filesystem::path(runtime);
    }
    const std::filesystem::path fallback =
        std::filesystem::path(QDir::tempPath().toStdString()) / ("pelmora-" + std::to_string(::getuid()));
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!isPrivateFolder(fallback)) return std::nullopt;
    return fallback;
}

std::optional<std::filesystem::path> SingleInstance::socketPath() const {
    if (!folder_) return std::nullopt;
    return *folder_ / socketName;
}

bool SingleInstance::tryBecomePrimary() {
    if (primary_) return true;
    if (!folder_ || !isPrivateFolder(*folder_)) {
        primary_ = true;
        return true;
    }
    const auto lockFile = *folder_ / lockName;
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        primary_ = true;
        return true;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    lockDescriptor_ = descriptor;
    primary_ = true;

    // Holding the lock, any socket left here is a crashed instance's.
    const auto path = QString::fromStdString(socketPath()->string());
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path)) {
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    } else {
        server_.reset();
    }
    return true;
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
    const auto answer = [socket, deadline](const LaunchReply& reply) {
        deadline->stop();
        socket->write(arrayOf(launch_message::encode(reply)));
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader, answer] {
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
        answer(handler_ ? handler_(*request) : LaunchReply{});
        emit requestForwarded(*request);
    });
    deadline->start(connectionTimeout);
}

SingleInstance::Forwarded SingleInstance::forward(const LaunchRequest& request, std::chrono::milliseconds timeout) {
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
