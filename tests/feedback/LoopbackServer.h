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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace pelmora::testing {

// A plain-http server on 127.0.0.1 that takes whole requests and answers each with what
// the test set up: a status and a body, or nothing at all. An answer can also be fed as
// the connection drains, so that it may be far bigger than memory or never end.
class LoopbackServer : public QObject {
public:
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

    LoopbackServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl baseURL(const QString& path = QStringLiteral("/korvane")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    quint16 port() const { return server_.serverPort(); }

    // None: the request is taken and never answered.
    std::optional<Answer> answer = Answer{};
    const std::vector<Request>& requests() const { return requests_; }
    // Bytes of fed answers the system took from this server so far, and whether the client
    // has closed such a connection.
    qint64 fedBytes() const { return fedBytes_; }
    bool fedConnectionClosed() const { return fedConnectionClosed_; }
    // Fed answers get nothing more; their connections stay open until the client closes them.
    void stopFeeding() { feeding_ = false; }
    // How often an endless header feed sends its next line; 0 sends one at every turn of the
    // event loop, faster than the client's network thread reads them.
    int headerLineMilliseconds = 5;

private:
    static constexpr qint64 feedPiece = 64 * 1024;

    void startFeeding(QTcpSocket* socket) {
        const Answer fed = *answer;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(fed.status) + " Answer\r\n";
        if (fed.feed == Feed::sized) head += "Content-Length: " + QByteArray::number(fed.fedSize) + "\r\n";
        if (fed.feed == Feed::endlessChunks) head += "Transfer-Encoding: chunked\r\n";
        if (fed.feed != Feed::endlessHeaders) head += "Connection: close\r\n" + fed.extraHeaders + "\r\n";
        socket->write(head);
        auto left = std::make_shared<qint64>(fed.feed == Feed::sized ? fed.fedSize : -1);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, left, feed = fed.feed](qint64 count) {
            fedBytes_ += count;
            if (feed != Feed::endlessHeaders) topUp(socket, feed, *left);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] { fedConnectionClosed_ = true; });
        if (fed.feed == Feed::endlessHeaders) {
            // Trickled, not pushed as fast as the socket takes them: the client's one network
            // thread reads header lines a byte at a time and takes a queued abort only once it
            // has read all that arrived, which would keep it from every later request.
            auto* trickle = new QTimer(socket);
            connect(trickle, &QTimer::timeout, socket, [this, socket] {
                // Never more than a piece queued here: the rest waits in the client's buffers.
                if (feeding_ && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < feedPiece) {
                    socket->write("X-Filler: " + QByteArray(1000, 'x') + "\r\n");
                }
            });
            trickle->start(headerLineMilliseconds);
            return;
        }
        topUp(socket, fed.feed, *left);
    }

    // Keeps a little queued on the socket, so the feed goes at the client's pace.
    void topUp(QTcpSocket* socket, Feed feed, qint64& left) {
        while (feeding_ && socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * feedPiece && left != 0) {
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
        if (!answer) return;
        if (answer->feed != Feed::whole) {
            startFeeding(socket);
            return;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer->status) + " Answer\r\n" +
                           "Content-Length: " + QByteArray::number(answer->body.size()) + "\r\n" +
                           "Connection: close\r\n" + answer->extraHeaders + "\r\n" + answer->body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> requests_;
    qint64 fedBytes_ = 0;
    bool fedConnectionClosed_ = false;
    bool feeding_ = true;
};

// Runs the event loop until `done` holds; false when it still does not after a long while,
// so a broken exchange fails the test instead of hanging it.
inline bool processUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace pelmora::testing
