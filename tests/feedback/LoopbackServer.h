#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace pelmora::testing {

// An http server on 127.0.0.1 that takes whole requests and answers each with what the
// test set up: a status and a body, or nothing at all. An answer can also be fed as the
// connection drains, so that it may be far bigger than memory or never end. It speaks plain
// http, or https as the real server does, with `certificate()`.
class LoopbackServer : public QObject {
public:
    enum class Transport { plain, tls };
    enum class Feed {
        whole,           // the status line, headers and `body` at once
        sized,           // a Content-Length of `fedSize` bytes, written as the client reads
        endlessChunks,   // a chunked body that never ends
        endlessHeaders,  // the status line, then a header line every few milliseconds, never ending
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;  // "Name: value\r\n" lines
        Feed feed = Feed::whole;
        qint64 fedSize = 0;
    };

    explicit LoopbackServer(Transport transport = Transport::plain) : transport_(transport) {
        if (transport == Transport::tls) {
            auto* secure = new QSslServer(this);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(certificate());
            tls.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec));
            secure->setSslConfiguration(tls);
            server_ = secure;
        } else {
            server_ = new QTcpServer(this);
        }
        server_->listen(QHostAddress::LocalHost, 0);
        // Once a connection is ready for requests: for https, after its handshake.
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                socket->setParent(this);
                ++openConnections_;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { --openConnections_; });
            }
        });
    }

    // The certificate of every https LoopbackServer, for 127.0.0.1; it vouches for itself.
    static QSslCertificate certificate() { return QSslCertificate(QByteArray(certificatePem)); }

    QUrl baseURL(const QString& path = QStringLiteral("/korvane")) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(transport_ == Transport::tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(server_->serverPort())
                        .arg(path));
    }
    quint16 port() const { return server_->serverPort(); }

    // None: the request is taken and never answered.
    std::optional<Answer> answer = Answer{};
    // Answers for requests to particular paths, which go before `answer`.
    QMap<QByteArray, Answer> answersAt;
    const std::vector<Request>& requests() const { return requests_; }
    // Bytes of fed answers the system took from this server so far, and whether the client
    // has closed such a connection.
    qint64 fedBytes() const { return fedBytes_; }
    bool fedConnectionClosed() const { return fedConnectionClosed_; }
    // Connections taken and not yet closed by the client.
    int openConnections() const { return openConnections_; }
    // Fed answers get nothing more; their connections stay open until the client closes them.
    void stopFeeding() { feeding_ = false; }
    // How often an endless header feed sends its next line; 0 floods the connection, keeping
    // it as full as the client's reading lets it be. Over plain http Qt's network thread reads
    // header lines a byte at a time and, while more keep coming, takes nothing else, not even
    // the abort of its request, and deleting its manager waits for it: flood https only.
    int headerLineMilliseconds = 5;

private:
    static constexpr qint64 feedPiece = 64 * 1024;

    // A throwaway key and its self-signed certificate for 127.0.0.1, valid from 2000 to the
    // year 9999; made for these tests and trusted nowhere else.
    static constexpr const char* privateKeyPem =
        "-----BEGIN PRIVATE KEY-----\n"
        "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg+bGIUQ+LMtUyfQAt\n"
        "tR9Rod1u9ZFeAuPZqqQZNfqAxdGhRANCAASrPjH9S+Nl7H05flx8PHTB6PpvIT58\n"
        "3HXWJIj8XDifynoe8LAYJUNRdPqGbmz6p13vQrGARUmj/4mbLa80Pi0i\n"
        "-----END PRIVATE KEY-----\n";
    static constexpr const char* certificatePem =
        "-----BEGIN CERTIFICATE-----\n"
        "MIIBdjCCARugAwIBAgIUUVBA/MOsevPd4NOW86XufBOP9d0wCgYIKoZIzj0EAwIw\n"
        "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTAwMDEwMTAwMDAwMFoYDzk5OTkxMjMx\n"
        "MjM1OTU5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
        "PQMBBwNCAASrPjH9S+Nl7H05flx8PHTB6PpvIT583HXWJIj8XDifynoe8LAYJUNR\n"
        "dPqGbmz6p13vQrGARUmj/4mbLa80Pi0io0kwRzAPBgNVHREECDAGhwR/AAABMA8G\n"
        "A1UdEwEB/wQFMAMBAf8wDgYDVR0PAQH/BAQDAgKEMBMGA1UdJQQMMAoGCCsGAQUF\n"
        "BwMBMAoGCCqGSM49BAMCA0kAMEYCIQDH3mk1Awy6b8vGuj8cIn8uqymzlMJMGAkE\n"
        "fcoTLaS+OAIhANwBNJ4XOjfnAvz0IE78RQSDe1UOICCBLMZtzJEZpryo\n"
        "-----END CERTIFICATE-----\n";

    // Bytes written to `socket` and not yet handed to the system, encrypted or not.
    static qint64 queued(QTcpSocket* socket) {
        const auto* secure = qobject_cast<QSslSocket*>(socket);
        return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    }

    // Counts what the system took of a fed connection, and notes when the client closes it.
    // The system's buffer on this side is kept small, so what was fed has nearly all reached
    // the client.
    void countFed(QTcpSocket* socket) {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(feedPiece));
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 count) { fedBytes_ += count; });
        connect(socket, &QTcpSocket::disconnected, this, [this] { fedConnectionClosed_ = true; });
    }

    static QByteArray fillerLine() { return "X-Filler: " + QByteArray(1000, 'x') + "\r\n"; }

    // Writes `piece` at each tick, or when flooding, pieces until a feed piece is queued here;
    // never more, the rest waits in the system's and the client's buffers. The piece is made
    // once, so the feed itself takes little memory.
    void flood(QTcpSocket* socket, const QByteArray& piece) {
        auto* ticks = new QTimer(socket);
        connect(ticks, &QTimer::timeout, socket, [this, socket, piece] {
            const bool flooding = headerLineMilliseconds == 0;
            do {
                if (!feeding_ || socket->state() != QAbstractSocket::ConnectedState || queued(socket) >= feedPiece) {
                    return;
                }
                socket->write(piece);
            } while (flooding);
        });
        ticks->start(headerLineMilliseconds);
    }

    void startFeeding(QTcpSocket* socket, const Answer& fed) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(fed.status) + " Answer\r\n";
        if (fed.feed == Feed::sized) head += "Content-Length: " + QByteArray::number(fed.fedSize) + "\r\n";
        if (fed.feed == Feed::endlessChunks) head += "Transfer-Encoding: chunked\r\n";
        if (fed.feed != Feed::endlessHeaders) head += "Connection: close\r\n" + fed.extraHeaders + "\r\n";
        socket->write(head);
        countFed(socket);
        if (fed.feed == Feed::endlessHeaders) {
            flood(socket, fillerLine());
            return;
        }
        auto left = std::make_shared<qint64>(fed.feed == Feed::sized ? fed.fedSize : -1);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, left, feed = fed.feed] {
            topUp(socket, feed, *left);
        });
        // Over https the written bytes wait once more, encrypted, before they leave.
        if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
            connect(secure, &QSslSocket::encryptedBytesWritten, this, [this, socket, left, feed = fed.feed] {
                topUp(socket, feed, *left);
            });
        }
        topUp(socket, fed.feed, *left);
    }

    // Keeps a little queued on the socket, so the feed goes at the client's pace.
    void topUp(QTcpSocket* socket, Feed feed, qint64& left) {
        while (feeding_ && socket->state() == QAbstractSocket::ConnectedState && queued(socket) < 4 * feedPiece &&
               left != 0) {
            if (feed == Feed::sized) {
                const qint64 piece = std::min(left, feedPiece);
                socket->write(QByteArray(piece, 'x'));
                left -= piece;
                if (left == 0) socket->disconnectFromHost();
            } else {
                socket->write("10000\r\n" + QByteArray(feedPiece, 'x') + "\r\n");
            }
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() - headerEnd - 4 < length) return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        requests_.push_back(request);
        const std::optional<Answer> chosen = answersAt.contains(request.path) ? answersAt[request.path] : answer;
        if (!chosen) return;
        if (chosen->feed != Feed::whole) {
            startFeeding(socket, *chosen);
            return;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(chosen->status) + " Answer\r\n" +
                           "Content-Length: " + QByteArray::number(chosen->body.size()) + "\r\n" +
                           "Connection: close\r\n" + chosen->extraHeaders + "\r\n" + chosen->body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    Transport transport_;
    QTcpServer* server_ = nullptr;
    QMap<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> requests_;
    qint64 fedBytes_ = 0;
    bool fedConnectionClosed_ = false;
    int openConnections_ = 0;
    bool feeding_ = true;
};

// Runs the event loop until `done` holds; false when it still does not after a long while,
// so a broken exchange fails the test instead of hanging it.
inline bool processUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace pelmora::testing
