#include "feedback/FeedbackClient.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrl>
#include <QVariant>

#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/ReceivedBytes.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

namespace {

// Errors Qt sets for a whole answer whose status is outside 200...299; any other error
// means the exchange itself failed.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    if (code == 0) return true;
    if (code >= 201 && code <= 299) return true;       // content errors: 4xx
    if (code >= 401 && code <= 499) return true;       // server errors: 5xx
    return error == QNetworkReply::ProtocolInvalidOperationError;  // 400
}

// The port a connection to `url` goes to.
quint16 portOf(const QUrl& url) {
    return quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// The statuses whose answers are followed to their target, as Qt's own follower does.
bool isFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// A POST stays one, with its body, only through these; the others turn it into a GET.
bool keepsMethod(int status) { return status == 307 || status == 308; }

// The proxies the system names for each address the manager asks about, as the manager would
// have them without this factory. The port of each proxy named is noted in `ports`, as the
// request's connections go there instead of to the server. The manager asks on its own
// thread, the main one.
class NotingProxyFactory : public QNetworkProxyFactory {
public:
    explicit NotingProxyFactory(std::shared_ptr<std::vector<std::uint16_t>> ports) : ports_(std::move(ports)) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(query);
        for (const QNetworkProxy& proxy : proxies) {
            if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy) {
                ports_->push_back(proxy.port());
            }
        }
        return proxies;
    }

private:
    std::shared_ptr<std::vector<std::uint16_t>> ports_;
};

// One request in flight: owns its reply, and reports once.
class PendingPost : public QObject {
public:
    PendingPost(QObject* context, FeedbackClient::Done done)
        : context_(context), hasContext_(context != nullptr), done_(std::move(done)) {}

    void start(const QNetworkRequest& request, const QByteArray& body, std::chrono::milliseconds timeout,
               platform::Scheduler& scheduler) {
        // A network manager, and so a network thread, of its own, which goes when the request
        // ends: no request waits behind another's connection, and one that ended, answered or
        // given up, leaves no connection open and no thread behind. Qt reads an https answer
        // in buffered pieces and takes an abort between two of them, so by the time the
        // manager is deleted its thread is idle and ends at once. (A plain http connection, which
        // only tests use, and a proxy's answer are read a byte at a time for as long as bytes
        // keep coming: a flood of one holds that thread, and the deletion, until it stops, or
        // until the count below ends the connection under it.)
        manager_ = new QNetworkAccessManager;
        manager_->setProxyFactory(new NotingProxyFactory(countedPorts_));
        payload_ = body;
        redirectsLeft_ = request.maximumRedirectsAllowed();
        send(request);
        deadline_ = scheduler.after(timeout, [this] {
            timedOut_ = true;
            if (reply_) reply_->abort();
        });
        receivedCount_ = scheduler.every(FeedbackClient::receivedCountInterval, [this] { countReceivedBytes(); });
    }

    // The reply has finished by now, so its connection is closed or idle; deleting the
    // manager closes an idle one and ends the network thread.
    ~PendingPost() override {
        deadline_.cancel();
        receivedCount_.cancel();
        if (manager_) manager_->deleteLater();
    }

    // Reported from the event loop, like every other outcome, so callers see one order.
    void failLater(const QString& description) {
        FeedbackClient::Outcome failure = FeedbackClient::ClientError(FeedbackClient::NetworkError{description});
        QMetaObject::invokeMethod(
            this, [this, failure = std::move(failure)]() mutable { report(std::move(failure)); },
            Qt::QueuedConnection);
    }

private:
    // One exchange of the request: the first, or the one a redirect leads to. Each is a reply
    // of its own. Qt 6.4, when it follows a redirect itself, keeps the finished exchange bound
    // to the reply until its HTTP thread gets round to deleting it, and the start of the next
    // exchange reaches that one too if it comes first: the original request is then sent again
    // on the kept connection beside the new one, and the two uploads of the one body break each
    // other. A new reply starts only its own exchange.
    void send(const QNetworkRequest& request) {
        exchange_ = request;
        countedPorts_->push_back(portOf(request.url()));
        reply_ = posts_ ? manager_->post(request, payload_) : manager_->get(request);
        limitReading();
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { noteHeaders(); });
        connect(reply_, &QNetworkReply::readyRead, this, [this] { keepBody(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { finish(); });
    }

    // Qt's HTTP thread learns of the read buffer's size only from a change made after the
    // request was handed to it, which happens from the event loop; a size set at once is
    // lost and the thread reads the whole answer into memory. So it is set once the hand-over
    // has run. One byte over the kept limit tells a longer answer.
    void limitReading() {
        QMetaObject::invokeMethod(
            this, [this] { if (reply_) reply_->setReadBufferSize(FeedbackClient::keptBodyLimit + 1); },
            Qt::QueuedConnection);
    }

    // Takes what the kept limit still has room for, and one byte more to tell a longer
    // answer. The rest of a longer one is never fetched: the status and the part read
    // already decide the outcome, and a huge or endless body would otherwise flood this
    // thread and memory until the time-out.
    void keepBody() {
        if (!reply_ || cut_ || !reply_->isOpen()) return;
        if (redirectTarget_.isValid()) {
            reply_->skip(reply_->bytesAvailable());  // a redirect's own body is read past
            return;
        }
        const qsizetype room = FeedbackClient::keptBodyLimit + 1 - body_.size();
        if (room > 0) body_.append(reply_->read(room));
        if (body_.size() <= FeedbackClient::keptBodyLimit) return;
        body_.truncate(FeedbackClient::keptBodyLimit);
        truncated_ = true;
        cut_ = true;
        cutStatus_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        reply_->abort();
    }

    // Qt reads into memory, with no limit of its own and nothing to tell this thread until
    // they are complete: header lines until the blank line that ends them, a proxy's answer
    // to the tunnel it was asked for, an answer it takes up itself (such as a 401). Only the
    // byte count of the request's connections, which the kernel keeps, shows an exchange that
    // never gets there, or a redirect whose own body, read past however long, never ends. A
    // proxy's answer, which is not encrypted, Qt's thread reads a byte at a time for as long as
    // bytes keep coming, and takes the abort only then: so the connections are ended under it
    // too.
    void countReceivedBytes() {
        const bool over = platform::tcpBytesReceivedFromPorts(*countedPorts_) > FeedbackClient::receivedBytesLimit;
        if (!over || !wasOverLimit_) {
            wasOverLimit_ = over;
            return;
        }
        overLimit_ = true;
        receivedCount_.cancel();
        if (reply_) reply_->abort();
        platform::shutDownTcpConnectionsToPorts(*countedPorts_);
    }

    // An answer's headers are complete. A redirect is judged as Qt's own follower would: it
    // needs a valid address and one of the redirects allowed left, and only a move to another
    // https address is followed; a move to http ends the request with the redirect's own
    // status, so a downgrade is never taken. A redirect that is followed is read to its end
    // first, its body passed over, and the next exchange starts when it has finished.
    void noteHeaders() {
        if (!reply_) return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isFollowedRedirect(status)) return;
        QUrl target = QUrl::fromEncoded(reply_->rawHeader("Location"));
        if (!target.isValid()) {
            giveUp(QStringLiteral("The redirect named no valid address."));
            return;
        }
        if (redirectsLeft_ <= 0) {
            giveUp(QStringLiteral("Too many redirects."));
            return;
        }
        if (target.isRelative()) target = exchange_.url().resolved(target);
        if (target.scheme() == QLatin1String("https")) {
            redirectTarget_ = target;
            redirectStatus_ = status;
        } else if (target.scheme() == QLatin1String("http")) {
            refusedRedirectStatus_ = status;
            reply_->abort();
        } else {
            giveUp(QStringLiteral("The redirect named an unknown protocol."));
        }
    }

    void giveUp(const QString& description) {
        failure_ = description;
        reply_->abort();
    }

    // The redirect has been read to its end: the next exchange goes to its target, a POST
    // with the same body through a 307 or 308, a GET without one through the others, and is
    // read within the kept limit again.
    void follow() {
        QNetworkReply* redirect = reply_;
        redirect->disconnect(this);
        redirect->deleteLater();
        QNetworkRequest next = exchange_;
        next.setUrl(redirectTarget_);
        posts_ = posts_ && keepsMethod(redirectStatus_);
        if (!posts_) next.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        redirectTarget_.clear();
        --redirectsLeft_;
        send(next);
    }

    FeedbackClient::Outcome outcome() {
        using ServerError = FeedbackClient::ServerError;
        using NetworkError = FeedbackClient::NetworkError;
        if (overLimit_) {
            return FeedbackClient::ClientError(NetworkError{QStringLiteral("The answer went on far too long.")});
        }
        if (timedOut_) return FeedbackClient::ClientError(NetworkError{QStringLiteral("The request timed out.")});
        if (!failure_.isEmpty()) return FeedbackClient::ClientError(NetworkError{failure_});
        if (refusedRedirectStatus_ != 0) {
            return FeedbackClient::ClientError(
                ServerError{refusedRedirectStatus_, FeedbackClient::answerText(body_, truncated_)});
        }
        const QVariant status = cut_ ? cutStatus_ : reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || (!cut_ && !isStatusError(reply_->error()))) {
            return FeedbackClient::ClientError(NetworkError{reply_->errorString()});
        }
        const int code = status.toInt();
        if (code >= 200 && code <= 299) return body_;
        return FeedbackClient::ClientError(ServerError{code, FeedbackClient::answerText(body_, truncated_)});
    }

    void finish() {
        if (!reply_) return;
        keepBody();
        if (redirectTarget_.isValid() && reply_->error() == QNetworkReply::NoError) {
            follow();
            return;
        }
        deadline_.cancel();
        receivedCount_.cancel();
        auto result = outcome();
        reply_->deleteLater();
        reply_ = nullptr;
        report(std::move(result));
    }

    void report(FeedbackClient::Outcome result) {
        if (!hasContext_ || context_) done_(std::move(result));
        deleteLater();
    }

    QNetworkAccessManager* manager_ = nullptr;  // this request's alone
    QPointer<QNetworkReply> reply_;              // of the exchange under way
    QNetworkRequest exchange_;                   // the exchange under way
    QByteArray payload_;                         // what a POST sends
    bool posts_ = true;                          // a GET once a redirect made it one
    int redirectsLeft_ = 0;
    QUrl redirectTarget_;                        // where the redirect being read leads
    int redirectStatus_ = 0;
    QPointer<QObject> context_;
    bool hasContext_;
    FeedbackClient::Done done_;
    platform::ScheduledCall deadline_;
    platform::ScheduledCall receivedCount_;
    // Of the servers and proxies the request's connections go to.
    std::shared_ptr<std::vector<std::uint16_t>> countedPorts_ = std::make_shared<std::vector<std::uint16_t>>();
    bool wasOverLimit_ = false;  // at the count before
    bool overLimit_ = false;
    QByteArray body_;
    bool truncated_ = false;
    bool cut_ = false;           // the answer went past the kept limit and was stopped
    QVariant cutStatus_;         // its status, read before the stop
    bool timedOut_ = false;
    int refusedRedirectStatus_ = 0;
    QString failure_;            // why the request was given up, when it was
};

}  // namespace

FeedbackClient FeedbackClient::forLocalTestServer(QUrl baseURL, QList<QSslCertificate> authorities) {
    FeedbackClient client(std::move(baseURL));
    const QString host = client.baseURL_.host();
    if (host == QLatin1String("127.0.0.1") || host.endsWith(QLatin1String(".test"))) {
        client.allowsPlainHttp_ = true;
        client.testAuthorities_ = std::move(authorities);
    }
    return client;
}

const FeedbackClient& FeedbackClient::standard() {
    static const FeedbackClient client(platform::apiBaseURL());
    return client;
}

bool FeedbackClient::isConfigured() const {
    if (!baseURL_.isValid() || baseURL_.host().isEmpty()) return false;
    if (baseURL_.scheme() == QLatin1String("https")) return true;
    return allowsPlainHttp_ && baseURL_.scheme() == QLatin1String("http");
}

QUrl FeedbackClient::url(const QString& path) const {
    QUrl result = baseURL_;
    QString base = result.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString component = path;
    while (component.startsWith(QLatin1Char('/'))) component.remove(0, 1);
    result.setPath(base + QLatin1Char('/') + component);
    return result;
}

void FeedbackClient::post(const QString& path, const std::map<QString, QString>& body,
                          std::chrono::milliseconds timeout, platform::Scheduler& scheduler, QObject* context,
                          Done done) const {
    auto* pending = new PendingPost(context, std::move(done));
    if (!isConfigured()) {
        pending->failLater(QStringLiteral("No feedback server is set up."));
        return;
    }
    QJsonObject object;
    for (const auto& [key, value] : body) object.insert(key, value);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);

    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The answer as it is: Qt inflates a compressed one on its own, and a small answer that
    // inflates to gigabytes kept its status from us until the time-out. One compressed anyway
    // is kept as it came, never inflated: its body is only ever carried, never shown.
    request.setRawHeader("Accept-Encoding", "identity");
    // Redirects are followed by the pending post, each as an exchange of its own.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 only, which Qt reads within the read buffer's size. Over HTTP/2, which it would
    // take when the server offers it, it holds whatever a header block brings until the block
    // ends, and a block may go on without end after the answer's headers, as trailers.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(int(timeout.count()));
    if (!testAuthorities_.isEmpty()) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates(testAuthorities_);
        request.setSslConfiguration(tls);
    }
    pending->start(request, json, timeout, scheduler);
}

QString FeedbackClient::answerText(const QByteArray& body, bool truncated) {
    QByteArray bytes = body;
    if (truncated) {
        // Drop a last character the cut split, so a long UTF-8 answer stays readable.
        qsizetype lead = bytes.size() - 1;
        while (lead > 0 && bytes.size() - lead < 4 && (quint8(bytes[lead]) & 0xC0) == 0x80) --lead;
        if (lead >= 0 && lead < bytes.size()) {
            const quint8 first = quint8(bytes[lead]);
            const qsizetype needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (bytes.size() - lead < needed) bytes.truncate(lead);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return QStringLiteral("unknown error");
    return text;
}

}  // namespace pelmora
