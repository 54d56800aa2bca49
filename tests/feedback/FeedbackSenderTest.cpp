#include "feedback/FeedbackSender.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxyFactory>
#include <QUrl>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "feedback/Feedback.h"
#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackContext.h"
#include "feedback/LoopbackServer.h"
#include "platform/codecs/ImageIO.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "support/ResidentPeakWatch.h"

namespace pelmora {
namespace {

using platform::Defaults;
using platform::ManualClock;
using platform::ManualScheduler;
using testing::LoopbackServer;
using testing::processUntil;
using Feed = LoopbackServer::Feed;
using Transport = LoopbackServer::Transport;
using SendError = FeedbackSender::SendError;
using Kind = SendError::Kind;

const FeedbackContext facts{"1.4 (27)", "12.0", "Debian GNU/Linux 12 (bookworm)"};

Feedback message() {
    Feedback f;
    f.kind = Feedback::Kind::idea;
    f.subject = QStringLiteral("  Rounded frames ");
    f.message = QStringLiteral("Could the frame follow the \"corner\" radius?\n</script> \u00E9");
    return f;
}

// Names an http proxy for https addresses in the environment, as a user does, and has the
// system's proxy settings used, for as long as it lives.
class ProxyFromEnvironment {
public:
    explicit ProxyFromEnvironment(quint16 port) : usedSystem_(QNetworkProxyFactory::usesSystemConfiguration()) {
        for (const char* name : names) {
            if (qEnvironmentVariableIsSet(name)) saved_[name] = qgetenv(name);
            qunsetenv(name);
        }
        qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(port));
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    ProxyFromEnvironment(const ProxyFromEnvironment&) = delete;
    ProxyFromEnvironment& operator=(const ProxyFromEnvironment&) = delete;
    ~ProxyFromEnvironment() {
        for (const char* name : names) qunsetenv(name);
        for (const auto& [name, value] : saved_) qputenv(name, value);
        QNetworkProxyFactory::setUseSystemConfiguration(usedSystem_);
    }

private:
    static constexpr const char* names[] = {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};
    std::map<const char*, QByteArray> saved_;
    bool usedSystem_;
};

class FeedbackSenderTest : public ::testing::Test {
protected:
    // Sends and waits for the outcome: none for success.
    std::optional<std::optional<SendError>> send(const Feedback& f, const FeedbackClient& client) {
        std::optional<std::optional<SendError>> outcome;
        FeedbackSender::send(f, facts, client, *defaults, scheduler, nullptr,
                             [&](std::optional<SendError> error) { outcome = error; });
        if (!processUntil([&] { return outcome.has_value(); })) return std::nullopt;
        return outcome;
    }

    struct EndlessOutcome {
        std::optional<SendError> error;
        bool beforeTheCount = false;  // it came before the client counted what it received
    };
    // Sends the message as the sender does to a server that may go on sending without end,
    // and gives the user's error for the outcome. Once what it fed is well past the client's
    // limit, with room for what the server's side of the connection still holds, the client
    // counts on its scheduler's clock; two counts over the limit end the request. The post's
    // time-out, on that clock and in the network library's own, is far beyond the longest wait
    // here: an outcome that comes was brought by the answer or by the count. None when no
    // outcome came.
    std::optional<EndlessOutcome> sendToEndless(const LoopbackServer& server, const FeedbackClient& client) {
        std::optional<std::optional<SendError>> outcome;
        client.post(QStringLiteral("/feedback"), message().payload(FeedbackSender::installID(*defaults), facts),
                    std::chrono::hours(1), scheduler, nullptr, [&](const FeedbackClient::Outcome& result) {
                        const auto* error = std::get_if<FeedbackClient::ClientError>(&result);
                        outcome = error ? std::optional<SendError>(FeedbackSender::mapError(*error)) : std::nullopt;
                    });
        if (!processUntil([&] {
                return outcome.has_value() || server.fedBytes() > qint64(2 * FeedbackClient::receivedBytesLimit);
            })) {
            return std::nullopt;
        }
        const bool beforeTheCount = outcome.has_value();
        scheduler.advance(2 * FeedbackClient::receivedCountInterval);
        if (!processUntil([&] { return outcome.has_value(); })) return std::nullopt;
        return EndlessOutcome{*outcome, beforeTheCount};
    }

    static FeedbackClient clientOf(const QUrl& baseURL) {
        return FeedbackClient::forLocalTestServer(baseURL, {LoopbackServer::certificate()});
    }

    std::unique_ptr<Defaults> defaults = Defaults::makeInMemory();
    ManualClock clock;
    ManualScheduler scheduler{clock};
    LoopbackServer server;
};

TEST_F(FeedbackSenderTest, ErrorsReadAsTheUserSeesThem) {
    const QString address = "help@example.org";
    EXPECT_EQ((SendError{Kind::tooMany, {}}.text(address)),
              QString::fromUtf8("That's a lot of feedback in one hour \u2014 try again later, or email help@example.org."));
    EXPECT_EQ((SendError{Kind::refused, "secret"}.text(address)),
              "The server couldn't take this message. Email it to help@example.org instead?");
    EXPECT_EQ((SendError{Kind::unreachable, {}}.text(address)),
              "Couldn't reach Pelmora's server. Check your connection, or email help@example.org.");
}

TEST_F(FeedbackSenderTest, ClientErrorsMapToTheThreeFailures) {
    using Server = FeedbackClient::ServerError;
    using Network = FeedbackClient::NetworkError;
    struct Case {
        FeedbackClient::ClientError error;
        SendError expected;
    } cases[] = {
        {Server{429, "slow down"}, {Kind::tooMany, {}}},
        {Server{500, "boom"}, {Kind::refused, "boom"}},
        {Server{302, ""}, {Kind::refused, ""}},
        {Server{-1, "unknown error"}, {Kind::refused, "unknown error"}},
        {Network{"refused"}, {Kind::unreachable, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedbackSender::mapError(c.error), c.expected);
}

TEST_F(FeedbackSenderTest, TheInstallIdIsMadeOnceAndKept) {
    const QString first = FeedbackSender::installID(*defaults);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(first).hasMatch());
    EXPECT_EQ(FeedbackSender::installID(*defaults), first);
    EXPECT_EQ(defaults->string("feedbackInstallID"), first.toStdString());
    defaults->set("feedbackInstallID", std::string());
    EXPECT_NE(FeedbackSender::installID(*defaults), first);
}

TEST_F(FeedbackSenderTest, TheRequestIsOneJsonPostWithExactlyTheMessagesMembers) {
    Feedback f = message();
    f.replyEmail = " me@example.com ";
    QImage shot(2400, 1200, QImage::Format_RGB32);
    shot.fill(QColor(30, 90, 160));
    f.screenshot = FeedbackAttachment::fromImage(*platform::Image::fromQImage(shot));
    ASSERT_TRUE(f.screenshot);

    const auto outcome = send(f, FeedbackClient::forLocalTestServer(server.baseURL("/korvane/")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/korvane/feedback");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_FALSE(request.body.contains('\n'));

    QJsonParseError error{};
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    QStringList keys = body.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"app_version", "image_jpeg_base64", "install_id", "kind", "macos_version", "message",
                                 "reply_email", "subject"}));
    for (const QString& key : keys) EXPECT_TRUE(body[key].isString()) << key.toStdString();
    EXPECT_EQ(body["install_id"].toString(), FeedbackSender::installID(*defaults));
    EXPECT_EQ(body["kind"].toString(), "idea");
    EXPECT_EQ(body["subject"].toString(), "Rounded frames");
    EXPECT_EQ(body["message"].toString(), Feedback::trimmed(message().message));
    EXPECT_EQ(body["reply_email"].toString(), "me@example.com");
    EXPECT_EQ(body["app_version"].toString(), "1.4 (27)");
    EXPECT_EQ(body["macos_version"].toString(), "12.0");

    const QByteArray jpeg = QByteArray::fromBase64(body["image_jpeg_base64"].toString().toLatin1());
    EXPECT_EQ(jpeg, *f.screenshot);
    EXPECT_LE(std::size_t(jpeg.size()), FeedbackAttachment::byteLimit);
    const auto span = std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), std::size_t(jpeg.size()));
    EXPECT_EQ(platform::ImageIO::properties(span),
              (platform::ImageProperties{platform::ImageFormat::jpeg, 1600, 800}));
    EXPECT_EQ(platform::ImageIO::decode(span).width(), 1600);
}

TEST_F(FeedbackSenderTest, AMessageWithoutAddressOrScreenshotLeavesThoseMembersOut) {
    Feedback f = message();
    f.replyEmail = "   ";
    ASSERT_TRUE(send(f, FeedbackClient::forLocalTestServer(server.baseURL())));
    ASSERT_EQ(server.requests().size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_FALSE(body.contains("reply_email"));
    EXPECT_FALSE(body.contains("image_jpeg_base64"));
    EXPECT_EQ(body.size(), 6);
}

TEST_F(FeedbackSenderTest, EveryAnswerGivesItsOutcome) {
    struct Case {
        const char* name;
        LoopbackServer::Answer answer;
        std::optional<SendError> expected;
    } cases[] = {
        {"200", {200, "{\"ok\":true}", {}}, std::nullopt},
        {"201", {201, "", {}}, std::nullopt},
        {"204", {204, "", {}}, std::nullopt},
        {"200 with 2 MB", {200, QByteArray(2 * 1024 * 1024, 'x'), {}}, std::nullopt},
        {"429", {429, "slow down", {}}, SendError{Kind::tooMany, {}}},
        {"500 with a body", {500, "database on fire", {}}, SendError{Kind::refused, "database on fire"}},
        {"400", {400, "bad", {}}, SendError{Kind::refused, "bad"}},
        {"500 not UTF-8", {500, "\xFF\xFE\xFD", {}}, SendError{Kind::refused, "unknown error"}},
    };
    for (const auto& c : cases) {
        server.answer = c.answer;
        const auto outcome = send(message(), FeedbackClient::forLocalTestServer(server.baseURL()));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(*outcome, c.expected) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(FeedbackSenderTest, AHugeErrorBodyIsKeptOnlyToItsLimit) {
    QByteArray body = "\xC3\xA9";  // é, so the cut falls inside characters
    body = body.repeated(1024 * 1024);
    server.answer = LoopbackServer::Answer{500, body, {}};
    const auto outcome = send(message(), FeedbackClient::forLocalTestServer(server.baseURL()));
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->kind, Kind::refused);
    EXPECT_LE((*outcome)->message.toUtf8().size(), FeedbackClient::keptBodyLimit);
    EXPECT_GE((*outcome)->message.size(), FeedbackClient::keptBodyLimit / 2 - 2);
    EXPECT_TRUE((*outcome)->message.startsWith(QString::fromUtf8("\u00E9\u00E9")));
}

TEST_F(FeedbackSenderTest, ARedirectToPlainHttpIsNotFollowed) {
    LoopbackServer elsewhere;
    server.answer = LoopbackServer::Answer{
        302, "", "Location: " + elsewhere.baseURL("/korvane/feedback").toString().toLatin1() + "\r\n"};
    const auto outcome = send(message(), FeedbackClient::forLocalTestServer(server.baseURL()));
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->kind, Kind::refused);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(FeedbackSenderTest, AServerThatNeverAnswersTimesOut) {
    server.answer.reset();
    std::optional<std::optional<SendError>> outcome;
    FeedbackSender::send(message(), facts, FeedbackClient::forLocalTestServer(server.baseURL()), *defaults, scheduler,
                         nullptr, [&](std::optional<SendError> error) { outcome = error; });
    ASSERT_TRUE(processUntil([&] { return !server.requests().empty(); }));
    scheduler.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome);
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, (SendError{Kind::unreachable, {}}));
}

// A server that sends header lines as fast as they are read, and would never stop, is given
// up once its connection has brought more than the client's limit, long before the time-out:
// what the client holds stays bounded, and the user reads that the server couldn't be reached.
TEST_F(FeedbackSenderTest, HeaderLinesWithoutEndAreUnreachableWithoutFillingMemory) {
    LoopbackServer flooding(Transport::tls);
    flooding.answer = LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0};
    flooding.headerLineMilliseconds = 0;
    const testing::ResidentPeakWatch resident;
    const auto outcome = sendToEndless(flooding, clientOf(flooding.baseURL()));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->beforeTheCount);
    EXPECT_EQ(outcome->error, (SendError{Kind::unreachable, {}}));
    EXPECT_TRUE(processUntil([&] { return flooding.openConnections() == 0; }));
    EXPECT_LT(resident.rise(), std::int64_t(100) << 20);
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A server that offers HTTP/2, as most do, is spoken to in HTTP/1.1, and whatever it sends
// without end, header lines before its answer's headers are complete or trailers after
// them, the client holds little of it and the post ends: given up as unreachable, or, as
// HTTP/1.1 trailers are never read, taken at once with the answer's status.
TEST_F(FeedbackSenderTest, AServerOfferingHttp2IsSpokenToInHttp1AndWhatItSendsWithoutEndStaysBounded) {
    struct Case {
        const char* name;
        Feed feed;
        std::optional<SendError> expected;
    } cases[] = {
        {"endless headers", Feed::endlessHeaders, SendError{Kind::unreachable, {}}},
        {"endless trailers", Feed::endlessTrailers, std::nullopt},
    };
    for (const auto& c : cases) {
        LoopbackServer offering(Transport::tls);
        offering.offerHttp2();
        offering.answer = LoopbackServer::Answer{200, {}, {}, c.feed, 0};
        offering.headerLineMilliseconds = 0;
        const testing::ResidentPeakWatch resident;
        const auto outcome = sendToEndless(offering, clientOf(offering.baseURL()));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->error, c.expected) << c.name;
        // HTTP/2 would have to be asked for; naming nothing, the client speaks HTTP/1.1.
        ASSERT_EQ(offering.negotiatedProtocols().size(), 1u) << c.name;
        EXPECT_EQ(offering.negotiatedProtocols()[0], QByteArray()) << c.name;
        EXPECT_TRUE(processUntil([&] { return offering.openConnections() == 0; })) << c.name;
        EXPECT_LT(resident.rise(), std::int64_t(100) << 20) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

// Behind a proxy that the system names (here through https_proxy, as users set it), the
// request's only connection goes to the proxy, and it is counted there: header lines without
// end from the server through the tunnel, or from the proxy in its answer to the tunnel
// asked for, are given up as the server's own would be.
TEST_F(FeedbackSenderTest, BehindAProxyHeaderLinesWithoutEndAreUnreachableWithoutFillingMemory) {
    struct Case {
        const char* name;
        bool proxyFloods;
    } cases[] = {
        {"the server floods", false},
        {"the proxy floods", true},
    };
    for (const auto& c : cases) {
        LoopbackServer flooding(Transport::tls);
        flooding.answer = LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0};
        flooding.headerLineMilliseconds = 0;
        flooding.proxyFloods = c.proxyFloods;
        const ProxyFromEnvironment proxy(flooding.listenAsProxy());
        // A name no resolver answers: only the proxy can reach it.
        const QUrl base(QStringLiteral("https://pelmora.test:%1/korvane").arg(flooding.port()));
        const testing::ResidentPeakWatch resident;
        const auto outcome = sendToEndless(flooding, clientOf(base));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_FALSE(outcome->beforeTheCount) << c.name;
        EXPECT_EQ(outcome->error, (SendError{Kind::unreachable, {}})) << c.name;
        EXPECT_EQ(flooding.proxyTargets(), std::vector<QByteArray>{"pelmora.test:" + QByteArray::number(flooding.port())})
            << c.name;
        EXPECT_TRUE(processUntil([&] { return flooding.openConnections() == 0; })) << c.name;
        EXPECT_LT(resident.rise(), std::int64_t(100) << 20) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(FeedbackSenderTest, ARefusedConnectionIsUnreachable) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const auto client =
        FeedbackClient::forLocalTestServer(QUrl(QStringLiteral("http://127.0.0.1:%1/korvane").arg(closedPort)));
    const auto outcome = send(message(), client);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (SendError{Kind::unreachable, {}}));
}

TEST_F(FeedbackSenderTest, OnlyHttpsAddressesAreUsedOutsideTests) {
    struct Case {
        FeedbackClient client;
        bool configured;
    } cases[] = {
        {FeedbackClient(QUrl("https://api.example.org/korvane")), true},
        {FeedbackClient(QUrl()), false},
        {FeedbackClient(server.baseURL()), false},
        {FeedbackClient(QUrl("ftp://api.example.org/korvane")), false},
        {FeedbackClient::forLocalTestServer(QUrl("http://example.org/korvane")), false},
        {FeedbackClient::forLocalTestServer(server.baseURL()), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.client.isConfigured(), c.configured) << c.client.baseURL().toString().toStdString();

    const auto outcome = send(message(), FeedbackClient(server.baseURL()));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (SendError{Kind::unreachable, {}}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackSenderTest, PathsJoinTheBaseWithOneSlash) {
    EXPECT_EQ(FeedbackClient(QUrl("https://a.example/korvane")).url("/feedback").toString(),
              "https://a.example/korvane/feedback");
    EXPECT_EQ(FeedbackClient(QUrl("https://a.example/korvane/")).url("/feedback").toString(),
              "https://a.example/korvane/feedback");
    EXPECT_EQ(FeedbackClient(QUrl("https://a.example")).url("/feedback").toString(), "https://a.example/feedback");
}

}  // namespace
}  // namespace pelmora
