#include "feedback/FeedbackClient.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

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
    // The request that gave up lets its connection go. Until then the one network thread is
    // still reading header lines, and a later request would wait behind them.
    server.stopFeeding();
    EXPECT_TRUE(processUntil([&] { return server.fedConnectionClosed(); }));
}

}  // namespace
}  // namespace pelmora
