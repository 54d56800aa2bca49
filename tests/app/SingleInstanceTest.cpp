// Two instances in one process over a private temporary folder; the primary answers from
// the same event loop the forwarding side spins while it waits.
#include "app/SingleInstance.h"

#include <fstream>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using Verb = LaunchRequest::Verb;
constexpr int answerTimeoutMs = 5000;

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;   // made with mode 0700
    std::filesystem::path folder = temporary.path().toStdString();
    std::vector<LaunchRequest> handled;

    std::unique_ptr<SingleInstance> makePrimary() {
        auto primary = std::make_unique<SingleInstance>(folder);
        EXPECT_TRUE(primary->tryBecomePrimary());
        primary->setHandler([this](const LaunchRequest& request) {
            handled.push_back(request);
            if (request.verb == Verb::beautify) return LaunchReply{"Pelmora couldn't read an image from that."};
            return LaunchReply{};
        });
        return primary;
    }

    // Sends raw bytes as a client would and collects what comes back until the primary
    // closes the connection.
    QByteArray sendRaw(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString((folder / SingleInstance::socketName).string()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, answerTimeoutMs));
        socket.write(bytes);
        QByteArray answer;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            answerTimeoutMs));
        return answer + socket.readAll();
    }

    static QByteArray framed(const std::vector<std::uint8_t>& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    static QByteArray malformedAnswer() {
        return framed(launch_message::encode(LaunchReply{SingleInstance::malformedText}));
    }
};

TEST_F(SingleInstanceTest, ASecondLaunchIsNotPrimaryAndForwardsItsRequestForAnAnswer) {
    auto primary = makePrimary();
    SingleInstance second(folder);
    EXPECT_FALSE(second.tryBecomePrimary());

    const LaunchRequest open{Verb::open, {"/tmp/shot.png"}};
    const auto forwarded = second.forward(open);
    EXPECT_EQ(forwarded.kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(forwarded.reply, LaunchReply{});
    EXPECT_EQ(handled, std::vector<LaunchRequest>{open});
}

TEST_F(SingleInstanceTest, TheAnswersErrorTextComesBackToTheForwardingLaunch) {
    auto primary = makePrimary();
    SingleInstance second(folder);
    ASSERT_FALSE(second.tryBecomePrimary());
    const auto forwarded = second.forward({Verb::beautify, {}});
    ASSERT_EQ(forwarded.kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(forwarded.reply.error, "Pelmora couldn't read an image from that.");
}

TEST_F(SingleInstanceTest, WhenThePrimaryEndsTheNextLaunchTakesOverDespiteItsLeftoverSocket) {
    auto primary = makePrimary();
    primary.reset();
    // What a crashed primary leaves behind: a socket file nobody listens on.
    std::ofstream(folder / SingleInstance::socketName) << "stale";
    auto next = makePrimary();
    SingleInstance third(folder);
    ASSERT_FALSE(third.tryBecomePrimary());
    EXPECT_EQ(third.forward({Verb::activate, {}}).kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(SingleInstanceTest, ForwardingWithoutAListeningPrimaryGivesUpAtTheTimeOut) {
    SingleInstance lone(folder);
    EXPECT_EQ(lone.forward({Verb::activate, {}}, 100ms).kind, SingleInstance::Forwarded::Kind::unreachable);
}

TEST_F(SingleInstanceTest, BadMessagesAreRefusedWithoutReachingTheHandler) {
    auto primary = makePrimary();
    using namespace std::string_literals;
    const auto withLength = [](std::uint32_t length, const QByteArray& body) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char(length >> shift));
        return bytes + body;
    };
    const QByteArray cases[] = {
        withLength(std::uint32_t(launch_message::maxPayload + 1), QByteArray(64, 'a')),   // over the cap
        withLength(0xFFFFFFFF, {}),
        withLength(0, {}),
        withLength(9, QByteArray("pelmora/1", 9)),                                      // unterminated
        withLength(20, QByteArray("pelmora/1\0delete\0/x\0", 20)),                       // unknown verb
        withLength(21, QByteArray("pelmora/1\0open\0a.png\0", 21)),                      // relative
        withLength(19, QByteArray("pelmora/1\0activate\0trailing", 27)),                 // more than announced
    };
    for (const auto& bytes : cases) EXPECT_EQ(sendRaw(bytes), malformedAnswer()) << bytes.toHex().toStdString();
    EXPECT_TRUE(handled.empty());
    // The primary still serves a good request afterwards.
    SingleInstance second(folder);
    ASSERT_FALSE(second.tryBecomePrimary());
    EXPECT_EQ(second.forward({Verb::activate, {}}).kind, SingleInstance::Forwarded::Kind::answered);
}

TEST_F(SingleInstanceTest, AMessageSplitAcrossWritesIsStillRead) {
    auto primary = makePrimary();
    const auto bytes = framed(launch_message::encode(LaunchRequest{Verb::open, {"/tmp/a.png"}}));
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString((folder / SingleInstance::socketName).string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, answerTimeoutMs));
    for (char byte : bytes) {
        socket.write(&byte, 1);
        socket.flush();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 1; }, answerTimeoutMs));
    EXPECT_EQ(handled.front().files.front(), "/tmp/a.png");
}

TEST_F(SingleInstanceTest, AFolderOpenToOthersIsNotUsedAndTheLaunchRunsOnItsOwn) {
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    SingleInstance first(folder);
    EXPECT_TRUE(first.tryBecomePrimary());
    EXPECT_FALSE(std::filesystem::exists(folder / SingleInstance::socketName));
    EXPECT_FALSE(std::filesystem::exists(folder / SingleInstance::lockName));
    SingleInstance second(folder);
    EXPECT_TRUE(second.tryBecomePrimary());
}

TEST_F(SingleInstanceTest, TheSocketIsTheOwnersAlone) {
    auto primary = makePrimary();
    struct stat status {};
    ASSERT_EQ(::stat((folder / SingleInstance::socketName).c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u);
    EXPECT_EQ(status.st_uid, ::getuid());
}

TEST_F(SingleInstanceTest, ThePrivateFolderIsTheUsersOwnAndClosedToOthers) {
    const auto found = SingleInstance::privateFolder();
    ASSERT_TRUE(found.has_value());
    struct stat status {};
    ASSERT_EQ(::lstat(found->c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 077, 0u);
}

}  // namespace
}  // namespace pelmora
