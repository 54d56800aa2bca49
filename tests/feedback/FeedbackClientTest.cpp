#include "feedback/FeedbackClient.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>
#include <gtest/gtest.h>
#include <sched.h>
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
using Transport = LoopbackServer::Transport;
using Outcome = FeedbackClient::Outcome;

// Far more than any answer should take while it is read: socket buffers and one read.
constexpr qint64 boundedTransfer = 48 * 1024 * 1024;
constexpr std::chrono::seconds timeout{60};

// Threads of this process now.
qsizetype threadCount() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

bool isNetworkError(const std::optional<Outcome>& outcome) {
    const auto* error = outcome ? std::get_if<FeedbackClient::ClientError>(&*outcome) : nullptr;
    return error && std::holds_alternative<FeedbackClient::NetworkError>(*error);
}

// An order that a busy machine may give the threads of a post, given every time: the network
// thread that a post starts is held back whenever it hands something to this thread, until
// this thread has dealt with it and waits for events again. From its making until it goes,
// this thread runs on one processor, where the threads it starts run too; once raised, it
// goes before them there whenever it has something to do. Raising needs the right to
// (root, or CAP_SYS_NICE).
class NetworkThreadBehind {
public:
    NetworkThreadBehind() {
        sched_getaffinity(0, sizeof savedProcessors_, &savedProcessors_);
        savedPolicy_ = sched_getscheduler(0);
        sched_getparam(0, &savedPriority_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::max(sched_getcpu(), 0), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    NetworkThreadBehind(const NetworkThreadBehind&) = delete;
    NetworkThreadBehind& operator=(const NetworkThreadBehind&) = delete;
    ~NetworkThreadBehind() {
        sched_setscheduler(0, savedPolicy_, &savedPriority_);
        sched_setaffinity(0, sizeof savedProcessors_, &savedProcessors_);
    }

    static bool permitted() {
        const NetworkThreadBehind tried;
        return raise();
    }

    // Raises this thread; the threads started until now stay as they are.
    static bool raise() {
        sched_param first{};
        first.sched_priority = sched_get_priority_min(SCHED_FIFO);
        return sched_setscheduler(0, SCHED_FIFO, &first) == 0;
    }

    // Runs the event loop until `done` holds, false when it still does not after a long while.
    // This thread sleeps while it waits, which is when the others run.
    static bool waitUntil(const std::function<bool()>& done) {
        QTimer look;
        look.start(20);
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    cpu_set_t savedProcessors_{};
    int savedPolicy_ = SCHED_OTHER;
    sched_param savedPriority_{};
};

class FeedbackClientTest : public ::testing::Test {
protected:
    // Starts a post whose outcome lands in `outcome` while `receiver` lives: a request still
    // running when it goes reports to no one. The time-out runs on the manual clock, so it
    // comes only when the test moves the clock on.
    void start(const LoopbackServer& server, std::optional<Outcome>& outcome, QObject& receiver) {
        FeedbackClient::forLocalTestServer(server.baseURL(), {LoopbackServer::certificate()})
            .post(QStringLiteral("/feedback"), {{QStringLiteral("a"), QStringLiteral("b")}}, timeout, scheduler,
                  &receiver, [&outcome](Outcome result) { outcome = std::move(result); });
    }

    // Brings the time-out from the event loop, where the application's clock brings it, so
    // that what is left to delete later is deleted.
    void timeOut() {
        QTimer::singleShot(0, &alive, [this] { scheduler.advance(timeout); });
    }

    // Posts and waits for the outcome, which only the answer can bring.
    std::optional<Outcome> post(const LoopbackServer& server) {
        std::optional<Outcome> outcome;
        QObject receiver;
        start(server, outcome, receiver);
        if (!processUntil([&] { return outcome.has_value(); })) return std::nullopt;
        return outcome;
    }

    ManualClock clock;
    ManualScheduler scheduler{clock};
    QObject alive;  // calls queued by a test are dropped once it has ended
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
        const auto outcome = post(server);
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

// Header lines that never end are no answer: the request gives up at its time-out, and its
// connection is closed even while the lines keep coming, whether they trickle in or flood
// the connection as fast as the client reads them.
TEST_F(FeedbackClientTest, HeadersThatNeverEndAreGivenUpAtTheTimeOutAndTheirConnectionClosed) {
    struct Case {
        const char* name;
        int lineMilliseconds;
        qint64 readBeforeTheTimeOut;
    } cases[] = {
        {"trickling", 5, 16 * 1024},
        {"flooding", 0, 4 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        LoopbackServer server(Transport::tls);
        server.answer = LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0};
        server.headerLineMilliseconds = c.lineMilliseconds;
        std::optional<Outcome> outcome;
        QObject receiver;
        start(server, outcome, receiver);
        ASSERT_TRUE(processUntil([&] { return server.fedBytes() > c.readBeforeTheTimeOut; })) << c.name;
        EXPECT_FALSE(outcome) << c.name;
        timeOut();
        ASSERT_TRUE(processUntil([&] { return outcome.has_value(); })) << c.name;
        EXPECT_TRUE(isNetworkError(outcome)) << c.name;
        EXPECT_TRUE(processUntil([&] { return server.openConnections() == 0; })) << c.name;
        EXPECT_LT(server.fedBytes(), boundedTransfer) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A redirect is followed to its target however long its own body, which is read to its end
// and never taken for the answer; the final answer's body is the one kept, within its limit.
TEST_F(FeedbackClientTest, ARedirectsOwnBodyIsReadPastAndTheFinalAnswersBodyIsKeptToItsLimit) {
    struct Case {
        const char* name;
        int redirect;
        LoopbackServer::Answer final;
        QByteArray kept;
    } cases[] = {
        {"307, then a short answer", 307, {200, "thanks", {}}, "thanks"},
        {"308, then 1 GB", 308, {200, {}, {}, Feed::sized, qint64(1) << 30},
         QByteArray(FeedbackClient::keptBodyLimit, 'x')},
    };
    for (const auto& c : cases) {
        LoopbackServer server(Transport::tls);
        server.answer = LoopbackServer::Answer{c.redirect, QByteArray(4 * FeedbackClient::keptBodyLimit, 'r'),
                                               "Location: /korvane/feedback2\r\n"};
        server.answersAt["/korvane/feedback2"] = c.final;
        const auto outcome = post(server);
        ASSERT_TRUE(outcome) << c.name;
        ASSERT_TRUE(std::holds_alternative<QByteArray>(*outcome)) << c.name;
        EXPECT_EQ(std::get<QByteArray>(*outcome), c.kept) << c.name;
        ASSERT_EQ(server.requests().size(), 2u) << c.name;
        EXPECT_EQ(server.requests()[1].path, "/korvane/feedback2") << c.name;
        EXPECT_EQ(server.requests()[1].body, server.requests()[0].body) << c.name;
        EXPECT_LT(server.fedBytes(), boundedTransfer) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A redirect on a kept connection is followed on it once, also when the network thread lags
// behind this one, as on a busy machine: the follow-up is answered, and the first request is
// never sent again.
TEST_F(FeedbackClientTest, ARedirectOnAKeptConnectionIsFollowedOnceWhenTheNetworkThreadLagsBehind) {
    if (!NetworkThreadBehind::permitted()) GTEST_SKIP() << "needs the right to raise a thread's scheduling";
    struct Case {
        const char* name;
        int redirect;
        qsizetype redirectBody;
    } cases[] = {
        {"307 with 1 KB", 307, 1024},
        {"307 with 256 KiB", 307, 256 * 1024},
        {"308 with nothing", 308, 0},
    };
    for (const auto& c : cases) {
        // Made first and gone last, so no answer given can raise this thread after it.
        const NetworkThreadBehind order;
        LoopbackServer server(Transport::tls);
        server.answer = LoopbackServer::Answer{c.redirect, QByteArray(c.redirectBody, 'r'),
                                               "Location: /korvane/feedback2\r\n", Feed::whole, 0, true};
        server.answersAt["/korvane/feedback2"] = LoopbackServer::Answer{200, "thanks", {}, Feed::whole, 0, true};
        // Raised once the post's network thread has sent the request, before it reads the answer.
        server.beforeAnswering = [](const LoopbackServer::Request&) { NetworkThreadBehind::raise(); };
        std::optional<Outcome> outcome;
        QObject receiver;
        start(server, outcome, receiver);
        ASSERT_TRUE(NetworkThreadBehind::waitUntil([&] { return outcome.has_value(); })) << c.name;
        const auto* answer = std::get_if<QByteArray>(&*outcome);
        EXPECT_TRUE(answer && *answer == "thanks") << c.name;
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path.toStdString());
        EXPECT_EQ(paths, (std::vector<std::string>{"/korvane/feedback", "/korvane/feedback2"})) << c.name;
        EXPECT_EQ(server.requests().back().body, server.requests().front().body) << c.name;
    }
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A redirect whose own body never ends is read only until the request's connections have
// brought more than the client's limit; then the request is given up as a network failure.
TEST_F(FeedbackClientTest, ARedirectWhoseBodyNeverEndsIsGivenUpOnceItBroughtTooMuch) {
    LoopbackServer server(Transport::tls);
    server.answer = LoopbackServer::Answer{307, {}, "Location: /korvane/feedback2\r\n", Feed::endlessChunks, 0};
    std::optional<Outcome> outcome;
    QObject receiver;
    start(server, outcome, receiver);
    ASSERT_TRUE(processUntil([&] { return server.fedBytes() > qint64(2 * FeedbackClient::receivedBytesLimit); }));
    EXPECT_FALSE(outcome);
    scheduler.advance(2 * FeedbackClient::receivedCountInterval);
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(isNetworkError(outcome));
    EXPECT_TRUE(processUntil([&] { return server.openConnections() == 0; }));
    EXPECT_LT(server.fedBytes(), boundedTransfer);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A post that gave up, to a server that never answers or to one that sends header lines as
// fast as they are read, leaves nothing of it running: its connection is closed and its
// network thread gone, so quitting has nothing to wait for. The next post goes through.
TEST_F(FeedbackClientTest, APostThatGaveUpLeavesNothingRunningAndTheNextGoesThrough) {
    LoopbackServer good(Transport::tls);
    good.answer = LoopbackServer::Answer{200, "thanks", {}};
    const qsizetype threadsBefore = threadCount();
    // An exchange that went well leaves nothing behind either.
    ASSERT_TRUE(post(good));
    EXPECT_TRUE(processUntil([&] { return threadCount() <= threadsBefore; })) << threadCount() << " threads";

    struct Case {
        const char* name;
        std::optional<LoopbackServer::Answer> answer;
        qint64 readBeforeTheTimeOut;
    } cases[] = {
        {"silent", std::nullopt, 0},
        {"endless headers", LoopbackServer::Answer{200, {}, {}, Feed::endlessHeaders, 0}, 4 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        LoopbackServer stuck(Transport::tls);
        stuck.answer = c.answer;
        stuck.headerLineMilliseconds = 0;
        std::optional<Outcome> first;
        QObject receiver;
        start(stuck, first, receiver);
        ASSERT_TRUE(processUntil(
            [&] { return !stuck.requests().empty() && stuck.fedBytes() >= c.readBeforeTheTimeOut; }))
            << c.name;
        timeOut();
        ASSERT_TRUE(processUntil([&] { return first.has_value(); })) << c.name;
        EXPECT_TRUE(isNetworkError(first)) << c.name;

        const auto second = post(good);
        ASSERT_TRUE(second) << c.name;
        ASSERT_TRUE(std::holds_alternative<QByteArray>(*second)) << c.name;
        EXPECT_EQ(std::get<QByteArray>(*second), "thanks") << c.name;

        EXPECT_TRUE(processUntil([&] { return stuck.openConnections() == 0; })) << c.name;
        EXPECT_TRUE(processUntil([&] { return threadCount() <= threadsBefore; }))
            << c.name << ": " << threadCount() << " threads, " << threadsBefore << " before";
    }
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QNetworkAccessManager*>().isEmpty());
}

// A gzip stream, or a zlib stream for deflate, that inflates to 1 GiB of one letter. A
// mebibyte is compressed once, after a full flush so that its compressed form stands alone,
// and repeated; the trailer checks the whole.
QByteArray bomb(bool gzip) {
    const QByteArray piece(1024 * 1024, 'x');
    constexpr int pieces = 1024;
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
    const auto deflated = [&stream](const QByteArray& plain, int flush) {
        QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
        stream.avail_in = uInt(plain.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.truncate(out.size() - qsizetype(stream.avail_out));
        return out;
    };
    QByteArray result = deflated({}, Z_FULL_FLUSH);
    result += deflated(piece, Z_FULL_FLUSH).repeated(pieces);
    QByteArray end = deflated({}, Z_FINISH);
    deflateEnd(&stream);
    end.chop(gzip ? 8 : 4);  // the trailer of what this stream saw, one piece
    result += end;

    const auto* bytes = reinterpret_cast<const Bytef*>(piece.constData());
    const uLong one = gzip ? crc32(0, bytes, uInt(piece.size())) : adler32(1, bytes, uInt(piece.size()));
    uLong check = gzip ? crc32(0, nullptr, 0) : adler32(0, nullptr, 0);
    for (int i = 0; i < pieces; ++i) {
        check = gzip ? crc32_combine(check, one, piece.size()) : adler32_combine(check, one, piece.size());
    }
    const auto appendWord = [&result](quint32 word, bool littleEndian) {
        for (int i = 0; i < 4; ++i) result += char(word >> (littleEndian ? 8 * i : 8 * (3 - i)));
    };
    if (gzip) {
        appendWord(quint32(check), true);
        appendWord(quint32(qint64(piece.size()) * pieces), true);  // the size modulo 2^32
    } else {
        appendWord(quint32(check), false);
    }
    return result;
}

// A compressed answer is taken as it came, never inflated: however far it would inflate, its
// status is read at once and no more than the kept limit of its bytes is kept.
TEST_F(FeedbackClientTest, ACompressedAnswerIsKeptAsItCameAndEndsAtOnceWithItsStatus) {
    struct Case {
        const char* name;
        bool gzip;
        int status;
    } cases[] = {
        {"gzip, 500", true, 500},
        {"deflate, 500", false, 500},
        {"gzip, 200", true, 200},
    };
    for (const auto& c : cases) {
        const QByteArray compressed = bomb(c.gzip);
        ASSERT_GT(compressed.size(), FeedbackClient::keptBodyLimit) << c.name;
        LoopbackServer server;
        server.answer = LoopbackServer::Answer{
            c.status, compressed, c.gzip ? "Content-Encoding: gzip\r\n" : "Content-Encoding: deflate\r\n"};
        const auto outcome = post(server);
        ASSERT_TRUE(outcome) << c.name;
        if (c.status == 200) {
            ASSERT_TRUE(std::holds_alternative<QByteArray>(*outcome)) << c.name;
            EXPECT_EQ(std::get<QByteArray>(*outcome), compressed.left(FeedbackClient::keptBodyLimit)) << c.name;
        } else {
            const auto* error = std::get_if<FeedbackClient::ClientError>(&*outcome);
            ASSERT_TRUE(error) << c.name;
            const auto* answer = std::get_if<FeedbackClient::ServerError>(error);
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ(answer->status, c.status) << c.name;
        }
    }
}

}  // namespace
}  // namespace pelmora
