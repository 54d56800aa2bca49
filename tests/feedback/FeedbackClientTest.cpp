#include "feedback/FeedbackClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <zlib.h>

#include "feedback/LoopbackServer.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {
namespace {

using platform::ManualClock;
using platform::ManualScheduler;
using testing::LoopbackServer;
using testing::processUntil;
using Feed = LoopbackServer::Feed;
using Outcome = FeedbackClient::Outcome;

// Far more than any answer should take while it is read: socket buffers and one read.
constexpr qint64 boundedTransfer = 48 * 1024 * 1024;

class FeedbackClientTest : public ::testing::Test {
protected:
    // Posts and waits for the outcome; by default the time-out never comes on the manual clock.
    std::optional<Outcome> post(const LoopbackServer& server, platform::Scheduler& on,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::optional<Outcome> outcome;
        QObject waiting;  // a request still running when this gives up reports to no one
        FeedbackClient::forLocalTestServer(server.baseURL())
            .post(QStringLiteral("/feedback"), {{QStringLiteral("a"), QStringLiteral("b")}}, timeout, on, &waiting,
                  [&](Outcome result) { outcome = std::move(result); });
        if (!processUntil([&] { return outcome.has_value(); })) return std::nullopt;
        return outcome;
    }

    ManualClock clock;
    ManualScheduler scheduler{clock};
};

// An answer too big for memory, or one that never ends, is read only as far as it is used;
// then the transfer stops and the status decides the outcome, as for a short answer.
TEST_F(FeedbackClientTest, AHugeOrEndlessAnswerIsCutAtTheKeptLimitAndKeepsItsOutcome) {
    struct Case {
        const char* name;
        Feed feed;
        int status;
    } cases[] = {
        {"1 GB, 200", Feed::sized, 200},
        {"1 GB, 500", Feed::sized, 500},
        {"endless, 200", Feed::endlessChunks, 200},
        {"endless, 503", Feed::endlessChunks, 503},
    };
    for (const auto& c : cases) {
        LoopbackServer server;
        server.answer = LoopbackServer::Answer{c.status, {}, {}, c.feed, qint64(1) << 30};
        const auto outcome = post(server, scheduler);
        ASSERT_TRUE(outcome) << c.name;
        if (c.status == 200) {
            ASSERT_TRUE(std::holds_alternative<QByteArray>(*outcome)) << c.name;
            EXPECT_EQ(std::get<QByteArray>(*outcome), QByteArray(FeedbackClient::keptBodyLimit, 'x')) << c.name;
        } else {
            const auto* error = std::get_if<FeedbackClient::ClientError>(&*outcome);
            ASSERT_TRUE(error) << c.name;
            const auto* answer = std::get_if<FeedbackClient::ServerError>(error);
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ(answer->status, c.status) << c.name;
            EXPECT_EQ(answer->message, QString(FeedbackClient::keptBodyLimit, QLatin1Char('x'))) << c.name;
        }
        EXPECT_TRUE(processUntil([&] { return server.fedConnectionClosed(); })) << c.name;
        EXPECT_LT(server.fedBytes(), boundedTransfer) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

// Header lines that never end are no answer: the request gives up at its time-out, on time.
TEST_F(FeedbackClientTest, HeadersThatNeverEndTimeOutOnTime) {
    LoopbackServer server;
    server.answer = LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0};
    QElapsedTimer waited;
    waited.start();
    const auto outcome = post(server, platform::Scheduler::shared(), std::chrono::milliseconds(1500));
    ASSERT_TRUE(outcome);
    EXPECT_LT(waited.elapsed(), 4000);
    const auto* error = std::get_if<FeedbackClient::ClientError>(&*outcome);
    ASSERT_TRUE(error);
    EXPECT_TRUE(std::holds_alternative<FeedbackClient::NetworkError>(*error));
    EXPECT_LT(server.fedBytes(), boundedTransfer);
    // The request that gave up lets its connection go once the lines stop coming; until then
    // its network thread is still reading them.
    server.stopFeeding();
    EXPECT_TRUE(processUntil([&] { return server.fedConnectionClosed(); }));
}

// A request that gave up on a server pushing header lines forever holds nothing up: the next
// one, to a server that answers at once, goes through at once, and the application owns no
// network manager whose thread its quitting would wait for.
TEST_F(FeedbackClientTest, ARequestAfterOneStuckInEndlessHeadersGoesThrough) {
    LoopbackServer stuck;
    stuck.answer = LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0};
    stuck.headerLineMilliseconds = 0;  // as fast as the client takes them
    const auto first = post(stuck, platform::Scheduler::shared(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::holds_alternative<FeedbackClient::ClientError>(*first));

    LoopbackServer good;
    good.answer = LoopbackServer::Answer{200, "thanks", {}};
    QElapsedTimer waited;
    waited.start();
    const auto second = post(good, platform::Scheduler::shared(), std::chrono::milliseconds(3000));
    ASSERT_TRUE(second);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(*second));
    EXPECT_EQ(std::get<QByteArray>(*second), "thanks");
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QNetworkAccessManager*>().isEmpty());
}

// A compressed stream in the framing a Content-Encoding names: gzip's, or zlib's for deflate.
QByteArray compressed(const QByteArray& plain, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A small compressed answer that inflates far past the kept limit ends at once with its
// status, long before the time-out: a 500 reads as the server's answer, not as no answer.
TEST_F(FeedbackClientTest, ACompressedAnswerThatInflatesPastTheLimitEndsAtOnceWithItsStatus) {
    const QByteArray inflated(64 * 1024 * 1024, 'x');
    for (const bool gzip : {true, false}) {
        LoopbackServer server;
        server.answer = LoopbackServer::Answer{
            500, compressed(inflated, gzip), gzip ? "Content-Encoding: gzip\r\n" : "Content-Encoding: deflate\r\n"};
        QElapsedTimer waited;
        waited.start();
        const auto outcome = post(server, platform::Scheduler::shared(), std::chrono::milliseconds(3000));
        ASSERT_TRUE(outcome) << gzip;
        EXPECT_LT(waited.elapsed(), 2000) << gzip;
        const auto* error = std::get_if<FeedbackClient::ClientError>(&*outcome);
        ASSERT_TRUE(error) << gzip;
        const auto* answer = std::get_if<FeedbackClient::ServerError>(error);
        ASSERT_TRUE(answer) << gzip;
        EXPECT_EQ(answer->status, 500) << gzip;
    }
}

}  // namespace
}  // namespace pelmora
