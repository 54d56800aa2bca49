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
#include <QSet>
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
// test set up: a status and a body, or nothing at all. A whole answer closes its connection,
// or keeps it open for the client's next request, as servers mostly do. An answer can also
// be fed as the connection drains, so that it may be far bigger than memory or never end. It
// speaks plain http, or https as the real server does, with `certificate()`; over https it
// can also be reached through a proxy of its own, and can offer HTTP/2, in which it feeds the
// answers that never end.
class LoopbackServer : public QObject {
public:
    enum class Transport { plain, tls };
    enum class Feed {
        whole,           // the status line, headers and `body` at once
        sized,           // a Content-Length of `fedSize` bytes, written as the client reads
        endlessChunks,   // a chunked body that never ends
        endlessHeaders,  // the status line, then a header line every few milliseconds, never ending
        // A 200 answer's complete headers, then trailers that never end: in HTTP/1.1 trailer
        // lines after the last chunk of an empty chunked body, in HTTP/2 a header block after
        // the answer's own that is continued without end.
        endlessTrailers,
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
        bool keepsConnection = false;  // a whole answer that leaves its connection open
    };

    explicit LoopbackServer(Transport transport = Transport::plain) : transport_(transport) {
        if (transport == Transport::tls) {
            tls_ = QSslConfiguration::defaultConfiguration();
            tls_.setLocalCertificate(certificate());
            tls_.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec));
            auto* secure = new QSslServer(this);
            secure->setSslConfiguration(tls_);
            server_ = secure;
        } else {
            server_ = new QTcpServer(this);
        }
        server_->listen(QHostAddress::LocalHost, 0);
        // Once a connection is ready for requests: for https, after its handshake.
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                socket->setParent(this);
                track(socket);
                serve(socket);
            }
        });
    }

    // The certificate of every https LoopbackServer, for 127.0.0.1 and for the name
    // "pelmora.test", which only the proxy reaches; it vouches for itself.
    static QSslCertificate certificate() { return QSslCertificate(QByteArray(certificatePem)); }

    QUrl baseURL(const QString& path = QStringLiteral("/korvane")) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(transport_ == Transport::tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(server_->serverPort())
                        .arg(path));
    }
    quint16 port() const { return server_->serverPort(); }

    // Offers HTTP/2 before HTTP/1.1 to https clients, as most servers do. An endless answer
    // goes to a client that takes HTTP/2 in its frames; other answers are HTTP/1.1 only.
    void offerHttp2() {
        tls_.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        static_cast<QSslServer*>(server_)->setSslConfiguration(tls_);
    }
    // The protocol each https connection agreed on, in order; empty where the client named none.
    const std::vector<QByteArray>& negotiatedProtocols() const { return negotiatedProtocols_; }

    // Takes clients as an http proxy would, too, on the port given: each CONNECT, whatever
    // host it names, is answered and its tunnel served as a connection to this server, so
    // the client's only connection is the one to the proxy. https only.
    quint16 listenAsProxy() {
        auto* proxy = new Listener(this, [this](qintptr descriptor) { takeProxyClient(descriptor); });
        proxy->listen(QHostAddress::LocalHost, 0);
        return proxy->serverPort();
    }
    // What the proxy's clients asked to connect to, "host:port" each.
    const std::vector<QByteArray>& proxyTargets() const { return proxyTargets_; }
    // Set: the proxy answers a CONNECT with a status line and header lines that never end,
    // as an endless header feed does.
    bool proxyFloods = false;

    // None: the request is taken and never answered.
    std::optional<Answer> answer = Answer{};
    // Answers for requests to particular paths, which go before `answer`.
    QMap<QByteArray, Answer> answersAt;
    // Called with each request taken, just before it is answered.
    std::function<void(const Request&)> beforeAnswering;
    // The HTTP/1.1 requests taken.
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
    // the abort of its request, and deleting its manager waits for it: flood https only, or
    // the proxy's answer, whose connection the client's count ends under that thread.
    int headerLineMilliseconds = 5;

private:
    static constexpr qint64 feedPiece = 64 * 1024;
    // An endless feed stops after this much in all, so that a client which never gives up
    // fails its test without taking the machine's memory.
    static constexpr qint64 endlessFeedCeiling = qint64(64) << 20;

    // A listener that hands each connection over as it comes, before anything is read.
    class Listener : public QTcpServer {
    public:
        Listener(QObject* parent, std::function<void(qintptr)> take) : QTcpServer(parent), take_(std::move(take)) {}

    protected:
        void incomingConnection(qintptr descriptor) override { take_(descriptor); }

    private:
        std::function<void(qintptr)> take_;
    };

    // A throwaway key and its self-signed certificate for 127.0.0.1 and "pelmora.test", valid
    // from 2000 to the year 9999; made for these tests and trusted nowhere else.
    static constexpr const char* privateKeyPem =
        "-----BEGIN PRIVATE KEY-----\n"
        "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgZ3+hXJL7HJqJWcEG\n"
        "g91xTn0quzPWCZi7ORzu+0N++rOhRANCAASGi+JnBpKnNLdkPr1SaDJWoF2kHGft\n"
        "p2A0c/s5pMxev1S8qtaq1iFRg2iZW1XEw91y32Dg+YMA+ioNMbXZ6b/1\n"
        "-----END PRIVATE KEY-----\n";
    static constexpr const char* certificatePem =
        "-----BEGIN CERTIFICATE-----\n"
        "MIIBjjCCATWgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w\n"
        "LjEwIBcNMDAwMTAxMDAwMDAwWhgPOTk5OTEyMzEyMzU5NTlaMBQxEjAQBgNVBAMM\n"
        "CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABIaL4mcGkqc0t2Q+\n"
        "vVJoMlagXaQcZ+2nYDRz+zmkzF6/VLyq1qrWIVGDaJlbVcTD3XLfYOD5gwD6Kg0x\n"
        "tdnpv/WjdjB0MB0GA1UdEQQWMBSHBH8AAAGCDHBlbG1vcmEudGVzdDAPBgNVHRMB\n"
        "Af8EBTADAQH/MA4GA1UdDwEB/wQEAwIChDATBgNVHSUEDDAKBggrBgEFBQcDATAd\n"
        "BgNVHQ4EFgQUNPdPuQgeDZd+rJt/ir2jJhDvk/gwCgYIKoZIzj0EAwIDRwAwRAIg\n"
        "dzn54YH93gvGOPEs0wVFBsrg0GEY7vnEYskg06c089ICIBsKkoBjfWVmp4NSQvkG\n"
        "6Vv622DrUETe8PulTLa/XwQX\n"
        "-----END CERTIFICATE-----\n";

    // Bytes written to `socket` and not yet handed to the system, encrypted or not.
    static qint64 queued(QTcpSocket* socket) {
        const auto* secure = qobject_cast<QSslSocket*>(socket);
        return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    }

    static bool feedsLines(Feed feed) { return feed == Feed::endlessHeaders || feed == Feed::endlessTrailers; }

    // A connection taken, until the client closes it.
    void track(QTcpSocket* socket) {
        ++openConnections_;
        connect(socket, &QTcpSocket::disconnected, this, [this] { --openConnections_; });
    }

    // Reads requests from a connection ready for them, in the protocol it agreed on.
    void serve(QTcpSocket* socket) {
        if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
            const QByteArray protocol = secure->sslConfiguration().nextNegotiatedProtocol();
            negotiatedProtocols_.push_back(protocol);
            if (protocol == QSslConfiguration::ALPNProtocolHTTP2) {
                socket->write(http2Frame(http2Settings, 0, 0, {}));
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHttp2(socket); });
                return;
            }
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }

    void takeProxyClient(qintptr descriptor) {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSslConfiguration(tls_);
        track(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readConnect(socket); });
    }

    // The request for a tunnel, before its TLS handshake.
    void readConnect(QSslSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        proxyTargets_.push_back(buffer.left(headerEnd).split(' ').value(1));
        buffer.clear();
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (proxyFloods) {
            socket->write("HTTP/1.1 200 Connection established\r\n");
            countFed(socket);
            flood(socket, fillerLine());
            return;
        }
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        connect(socket, &QSslSocket::encrypted, this, [this, socket] { serve(socket); });
        socket->startServerEncryption();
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
                if (!feeding_ || fedBytes_ >= endlessFeedCeiling || socket->state() != QAbstractSocket::ConnectedState ||
                    queued(socket) >= feedPiece) {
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
        if (fed.feed == Feed::endlessChunks || fed.feed == Feed::endlessTrailers) {
            head += "Transfer-Encoding: chunked\r\n";
        }
        if (fed.feed != Feed::endlessHeaders) head += "Connection: close\r\n" + fed.extraHeaders + "\r\n";
        if (fed.feed == Feed::endlessTrailers) head += "0\r\n";
        socket->write(head);
        countFed(socket);
        if (feedsLines(fed.feed)) {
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

    // Takes each whole request that has come on the connection and answers it.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        while (takeRequest(socket, buffer)) {
        }
    }

    // False when no whole request is left, or the connection has no more answers to give.
    bool takeRequest(QTcpSocket* socket, QByteArray& buffer) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return false;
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
        if (buffer.size() - headerEnd - 4 < length) return false;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        requests_.push_back(request);
        const std::optional<Answer> chosen = answersAt.contains(request.path) ? answersAt[request.path] : answer;
        if (!chosen) return false;
        if (beforeAnswering) beforeAnswering(request);
        if (chosen->feed != Feed::whole) {
            startFeeding(socket, *chosen);
            return false;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(chosen->status) + " Answer\r\n" +
                           "Content-Length: " + QByteArray::number(chosen->body.size()) + "\r\n" +
                           (chosen->keepsConnection ? QByteArray() : QByteArray("Connection: close\r\n")) +
                           chosen->extraHeaders + "\r\n" + chosen->body;
        socket->write(reply);
        if (chosen->keepsConnection) return true;
        socket->disconnectFromHost();
        return false;
    }

    // HTTP/2, as far as an endless answer needs it. Frame types and flags:
    static constexpr char http2Headers = 0x1;
    static constexpr char http2Settings = 0x4;
    static constexpr char http2Continuation = 0x9;
    static constexpr char http2EndStream = 0x1;
    static constexpr char http2Ack = 0x1;
    static constexpr char http2EndHeaders = 0x4;

    static QByteArray http2Frame(char type, char flags, quint32 stream, const QByteArray& payload) {
        const auto length = quint32(payload.size());
        QByteArray frame;
        frame += char(length >> 16);
        frame += char(length >> 8);
        frame += char(length);
        frame += type;
        frame += flags;
        for (int shift = 24; shift >= 0; shift -= 8) frame += char((stream & 0x7FFFFFFF) >> shift);
        return frame + payload;
    }

    // One header field in HPACK, a literal not to be indexed: "x-filler" with 1000 letters.
    static QByteArray http2FillerField() {
        return QByteArray("\x00\x08x-filler\x7F\xE9\x06", 13) + QByteArray(1000, 'x');
    }

    // The client's frames are read only to acknowledge its settings and to find the stream
    // of its request, which is answered with the endless feed set up.
    void readHttp2(QTcpSocket* socket) {
        static const QByteArray preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!http2Clients_.contains(socket)) {
            if (buffer.size() < preface.size()) return;
            buffer.remove(0, preface.size());
            http2Clients_.insert(socket);
        }
        while (buffer.size() >= 9) {
            const qsizetype length = (qsizetype(quint8(buffer[0])) << 16) | (quint8(buffer[1]) << 8) | quint8(buffer[2]);
            if (buffer.size() < 9 + length) return;
            const char type = buffer[3];
            const char flags = buffer[4];
            const quint32 stream = ((quint32(quint8(buffer[5])) << 24) | (quint8(buffer[6]) << 16) |
                                    (quint8(buffer[7]) << 8) | quint8(buffer[8])) & 0x7FFFFFFF;
            buffer.remove(0, 9 + length);
            if (type == http2Settings && !(flags & http2Ack)) socket->write(http2Frame(http2Settings, http2Ack, 0, {}));
            if (type == http2Headers && answer && feedsLines(answer->feed)) startHttp2Feed(socket, stream);
        }
    }

    // ":status: 200", then the header block that never ends: the answer's own, or, after it,
    // the trailers'.
    void startHttp2Feed(QTcpSocket* socket, quint32 stream) {
        const QByteArray status200 = "\x88";
        if (answer->feed == Feed::endlessTrailers) {
            socket->write(http2Frame(http2Headers, http2EndHeaders, stream, status200));
            socket->write(http2Frame(http2Headers, http2EndStream, stream, http2FillerField()));
        } else {
            socket->write(http2Frame(http2Headers, 0, stream, status200));
        }
        countFed(socket);
        flood(socket, http2Frame(http2Continuation, 0, stream, http2FillerField()));
    }

    Transport transport_;
    QSslConfiguration tls_;
    QTcpServer* server_ = nullptr;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QSet<QTcpSocket*> http2Clients_;  // past their preface
    std::vector<QByteArray> negotiatedProtocols_;
    std::vector<QByteArray> proxyTargets_;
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
