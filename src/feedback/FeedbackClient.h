#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace pelmora {

namespace platform {
class Scheduler;
}

// The feedback server as seen from here: its base address and one JSON POST under it.
// Only https addresses are used; a plain http address is refused unless the client was
// made for a local test server. The request speaks HTTP/1.1 only. Redirects are followed
// to https addresses only, TLS errors are never ignored, and of the final answer's body at
// most 64 KiB is read, as it came, never inflated: a longer one is stopped there and judged
// by its status and that part. From start to end, the connections the request uses (to the
// server of each address it goes to, or to the proxy the system names for it) may bring
// little more than `receivedBytesLimit` bytes in all, counted every `receivedCountInterval`;
// past that the request ends as a network failure and its connections are shut down, so a
// server or proxy that sends header lines, or anything else, without end cannot fill
// memory. A server that sends nothing waits for the time-out. When a request ends, for
// whatever reason, its connections are closed and nothing of it stays running. Nothing is
// logged. Main thread.
class FeedbackClient {
public:
    static constexpr qsizetype keptBodyLimit = 64 * 1024;
    // Far above what this small exchange takes: TLS handshakes and header blocks of a few
    // kilobytes, the body of a redirect, and the kept part of the answer's body.
    static constexpr std::uint64_t receivedBytesLimit = 1024 * 1024;
    // How often, on the request's scheduler, the bytes are counted while the request runs.
    // It is given up only when two counts in a row are over the limit, so an answer that has
    // come but is not yet handed to this thread, where the kept limit stops it, is never
    // mistaken for an endless one.
    static constexpr std::chrono::milliseconds receivedCountInterval{100};

    // An answer came, with a status outside 200...299 (−1 for an answer that is no HTTP
    // answer); `message` is the body as UTF-8, or "unknown error".
    struct ServerError {
        int status = -1;
        QString message;
    };
    // No answer came: no connection, time-out, TLS failure, cancellation, or no usable
    // address to send to.
    struct NetworkError {
        QString description;
    };
    using ClientError = std::variant<ServerError, NetworkError>;
    // The answer's bytes (at most the kept limit), or why there are none.
    using Outcome = std::variant<QByteArray, ClientError>;
    using Done = std::function<void(Outcome)>;

    FeedbackClient() = default;
    explicit FeedbackClient(QUrl baseURL) : baseURL_(std::move(baseURL)) {}
    // A client for a server on this machine (tests only), on 127.0.0.1 or, reached through a
    // proxy, under the reserved top-level name "test": one that speaks plain http, or https
    // with a certificate that `authorities` vouch for; the client trusts them alone.
    static FeedbackClient forLocalTestServer(QUrl baseURL, QList<QSslCertificate> authorities = {});

    // The client of this build, on the feedback server's address setting; it sends nothing
    // when the setting is empty.
    static const FeedbackClient& standard();

    const QUrl& baseURL() const { return baseURL_; }
    // True when there is an address requests may go to.
    bool isConfigured() const;
    // `baseURL` with `path` appended as one more path component.
    QUrl url(const QString& path) const;

    // POSTs `body` as compact JSON to `path` and calls `done` once on the main thread, unless
    // `context` is gone by then. The request is given up after `timeout` on `scheduler`.
    void post(const QString& path, const std::map<QString, QString>& body, std::chrono::milliseconds timeout,
              platform::Scheduler& scheduler, QObject* context, Done done) const;

    // The UTF-8 text of `body`, or "unknown error"; `truncated` says the body was cut at the
    // kept limit, so an incomplete character at its end is dropped first.
    static QString answerText(const QByteArray& body, bool truncated);

private:
    QUrl baseURL_;
    bool allowsPlainHttp_ = false;
    QList<QSslCertificate> testAuthorities_;
};

}  // namespace pelmora
