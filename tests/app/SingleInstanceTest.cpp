// Two instances in one process over a private temporary folder; the primary answers from
// the same event loop the forwarding side spins while it waits.
#include "app/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <latch>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/TerminalQuoting.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using Verb = LaunchRequest::Verb;
using Kind = SingleInstance::Forwarded::Kind;
using Silence = SingleInstance::Forwarded::Silence;
constexpr int answerTimeoutMs = pelmora::testing::patientWaitMs;
// Each side waits for the other far longer than anything but a fault needs.
constexpr SingleInstance::Patience patient{std::chrono::milliseconds(answerTimeoutMs),
                                           std::chrono::milliseconds(answerTimeoutMs),
                                           std::chrono::milliseconds(answerTimeoutMs)};

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;   // made with mode 0700
    std::filesystem::path folder = temporary.path().toStdString();
    std::vector<LaunchRequest> handled;

    std::unique_ptr<SingleInstance> makePrimary(SingleInstance::Patience patience = patient) {
        auto primary = std::make_unique<SingleInstance>(folder, patience);
        EXPECT_TRUE(primary->tryBecomePrimary());
        primary->setHandler([this](const LaunchRequest& request, SingleInstance::Reply reply) {
            handled.push_back(request);
            if (request.verb != Verb::beautify) return reply({});
            // A beautify request answers later, as one that decodes its image first does.
            QTimer::singleShot(50, [reply] { reply({"Pelmora couldn't read an image from that."}); });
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
    SingleInstance second(folder, patient);
    EXPECT_FALSE(second.tryBecomePrimary());

    const LaunchRequest open{Verb::open, {"/tmp/shot.png"}};
    const auto forwarded = second.forward(open);
    EXPECT_EQ(forwarded.kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(forwarded.reply, LaunchReply{});
    EXPECT_EQ(handled, std::vector<LaunchRequest>{open});
}

// A launch takes the lock before its application object and listens once that exists: a
// later launch meanwhile is not primary and its request waits to be answered; once the
// primary stops listening at exit, requests go unanswered while the lock still holds.
TEST_F(SingleInstanceTest, ALockHeldBeforeListeningKeepsLaterLaunchesWaitingUntilItListens) {
    SingleInstance primary(folder, patient);
    ASSERT_TRUE(primary.tryHoldLock());
    primary.setHandler([this](const LaunchRequest& request, SingleInstance::Reply reply) {
        handled.push_back(request);
        reply({});
    });
    SingleInstance second(folder, patient);
    EXPECT_FALSE(second.tryHoldLock());
    EXPECT_FALSE(second.tryBecomePrimary());
    EXPECT_FALSE(std::filesystem::exists(folder / SingleInstance::socketName)) << "nobody listens yet";

    QTimer::singleShot(150, [&primary] { primary.startListening(); });
    const LaunchRequest open{Verb::open, {"/tmp/shot.png"}};
    EXPECT_EQ(second.forward(open).kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(handled, std::vector<LaunchRequest>{open});
    primary.startListening();  // again: nothing changes
    EXPECT_EQ(second.forward(open).kind, SingleInstance::Forwarded::Kind::answered);

    primary.stopListening();
    SingleInstance impatient(folder, {.listening = 200ms});
    const auto unheard = impatient.forward(open);
    EXPECT_EQ(unheard.kind, SingleInstance::Forwarded::Kind::unreachable);
    EXPECT_EQ(unheard.silence, Silence::notListening);
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_FALSE(SingleInstance(folder).tryHoldLock()) << "the lock is kept until the primary goes";
}

TEST_F(SingleInstanceTest, TheAnswersErrorTextComesBackToTheForwardingLaunch) {
    auto primary = makePrimary();
    SingleInstance second(folder, patient);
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
    SingleInstance third(folder, patient);
    ASSERT_FALSE(third.tryBecomePrimary());
    EXPECT_EQ(third.forward({Verb::activate, {}}).kind, SingleInstance::Forwarded::Kind::answered);
    EXPECT_EQ(handled.size(), 1u);
}

// Each way a later launch gives up, and why: told apart, since only a holder that is alive
// and still starting is worth the long wait.
TEST_F(SingleInstanceTest, ALaterLaunchGivesUpOnAPrimaryThatIsGoneNeverListensOrNeverAnswers) {
    struct Case {
        const char* what;
        SingleInstance::Patience patience;
        // Sets up the holder, if any; kept until the case ends.
        std::function<std::unique_ptr<SingleInstance>()> holder;
        Silence silence;
    };
    const Case cases[] = {
        {"nobody holds the lock", patient, [] { return nullptr; }, Silence::noHolder},
        {"the holder never listens", {.listening = 100ms},
         [&] {
             auto holder = std::make_unique<SingleInstance>(folder, patient);
             EXPECT_TRUE(holder->tryHoldLock());
             return holder;
         },
         Silence::notListening},
        {"the holder takes the request and never answers", {.answer = 100ms},
         [&] {
             auto holder = std::make_unique<SingleInstance>(folder, patient);
             EXPECT_TRUE(holder->tryBecomePrimary());
             holder->setHandler(
                 [this](const LaunchRequest& request, SingleInstance::Reply) { handled.push_back(request); });
             return holder;
         },
         Silence::noAnswer},
    };
    for (const auto& c : cases) {
        handled.clear();
        const auto holder = c.holder();
        SingleInstance later(folder, c.patience);
        const auto forwarded = later.forward({Verb::activate, {}});
        EXPECT_EQ(forwarded.kind, Kind::unreachable) << c.what;
        EXPECT_EQ(forwarded.silence, c.silence) << c.what;
        EXPECT_EQ(handled.size(), c.silence == Silence::noAnswer ? 1u : 0u) << c.what;
    }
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
    SingleInstance second(folder, patient);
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

TEST_F(SingleInstanceTest, AConnectionThatNeverBringsItsWholeRequestIsClosedUnanswered) {
    auto primary = makePrimary({.request = 100ms});
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString((folder / SingleInstance::socketName).string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, answerTimeoutMs));
    socket.write(QByteArray("\0\0", 2));   // half a length, and then nothing
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, answerTimeoutMs));
    EXPECT_EQ(socket.readAll(), QByteArray());
    EXPECT_TRUE(handled.empty());
}

TEST_F(SingleInstanceTest, AFolderOpenToOthersIsNotUsedAndTheLaunchRunsOnItsOwnSayingWhy) {
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    SingleInstance first(folder);
    EXPECT_TRUE(first.tryBecomePrimary());
    ASSERT_TRUE(first.trouble().has_value());
    EXPECT_NE(first.trouble()->find(folder.string()), std::string::npos);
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

TEST_F(SingleInstanceTest, ThingsLeftAtTheLockOrSocketNameAreReplacedAndTheGuardHolds) {
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::ofstream(elsewhere / "keep") << "kept";
    const auto folderWithAFile = [](const std::filesystem::path& at) {
        std::filesystem::create_directory(at);
        std::ofstream(at / "inside") << "x";
    };
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> planted[] = {
        {"a link", [&](const auto& at) { std::filesystem::create_symlink(elsewhere / "keep", at); }},
        {"a dangling link", [&](const auto& at) { std::filesystem::create_symlink(elsewhere / "gone", at); }},
        {"a link to a folder", [&](const auto& at) { std::filesystem::create_directory_symlink(elsewhere, at); }},
        {"a folder", folderWithAFile},
        {"a pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const char* name : {SingleInstance::lockName, SingleInstance::socketName}) {
        for (const auto& [what, plant] : planted) {
            const auto at = folder / name;
            std::filesystem::remove_all(folder / SingleInstance::lockName);
            std::filesystem::remove_all(folder / SingleInstance::socketName);
            plant(at);
            handled.clear();
            {
                auto primary = makePrimary();
                EXPECT_EQ(primary->trouble(), std::nullopt) << name << ": " << what;
                SingleInstance second(folder, patient);
                EXPECT_FALSE(second.tryBecomePrimary()) << name << ": " << what;
                EXPECT_EQ(second.forward({Verb::activate, {}}).kind, SingleInstance::Forwarded::Kind::answered)
                    << name << ": " << what;
                EXPECT_EQ(handled.size(), 1u) << name << ": " << what;
            }
            // What a link pointed at is left alone.
            EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep")) << name << ": " << what;
            EXPECT_FALSE(std::filesystem::exists(elsewhere / "gone")) << name << ": " << what;
        }
    }
}

// Where a launch in a process of its own starts: by default in this process's working folder
// and environment.
struct LaunchPlace {
    std::optional<std::filesystem::path> workingFolder;
    // NAME=value entries, instead of this process's environment.
    std::optional<std::vector<std::string>> environment;
    // Run as nobody when this process is the superuser's, whom no permission stops.
    bool unprivileged = false;
};

// A launch in a process of its own that holds the lock and listens when its start-up is
// over, or never, or only asks again and again whether the lock is held
// (tests/support/SingleInstanceChild.cpp). Spawned rather than forked, since this process has
// threads; killed and waited for when the test ends.
class HolderProcess {
public:
    // Over `folder`, or with "-" over the private folder its environment gives.
    HolderProcess(const std::filesystem::path& folder, const std::string& listenAfter, const LaunchPlace& place = {}) {
        int input[2] = {-1, -1};
        int output[2] = {-1, -1};
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (place.workingFolder) ::posix_spawn_file_actions_addchdir_np(&actions, place.workingFolder->c_str());
        const std::string program = PELMORA_SINGLE_INSTANCE_CHILD;
        const std::string where = folder.string();
        std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()),
                                     const_cast<char*>(listenAfter.c_str())};
        if (place.unprivileged) arguments.push_back(const_cast<char*>("unprivileged"));
        arguments.push_back(nullptr);
        std::vector<char*> environment;
        if (place.environment) {
            for (const auto& entry : *place.environment) environment.push_back(const_cast<char*>(entry.c_str()));
            environment.push_back(nullptr);
        }
        char** const passed = place.environment ? environment.data() : environ;
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments.data(), passed) != 0) pid_ = 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;
    ~HolderProcess() {
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForEnd();
        }
        if (output_ >= 0) ::close(output_);
    }

    // The next line it writes; none when it ends first, or writes nothing for a minute.
    std::optional<std::string> nextLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs);
        std::string line;
        while (output_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{output_, POLLIN, 0};
            const int ready = ::poll(&readable, 1, int(std::clamp<std::int64_t>(left.count(), 0, answerTimeoutMs)));
            if (ready < 0 && errno == EINTR) continue;
            char byte = 0;
            if (ready <= 0 || ::read(output_, &byte, 1) != 1) return std::nullopt;
            if (byte == '\n') return line;
            line += byte;
        }
        return std::nullopt;
    }
    // Its word to end, as a start-up that fails ends.
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void crash() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    // Its exit status, or 128 and the signal that ended it.
    int waitForEnd() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int output_ = -1;
};

// Longer than a later launch once waited for a primary to listen: a cold or busy machine
// takes as long to build the application.
constexpr std::chrono::milliseconds startUpGap{5000};

// The first launch holds the lock from its first moment and listens only once its
// application is built; a launch made meanwhile waits for it instead of giving up.
TEST_F(SingleInstanceTest, ALaterLaunchWaitsForAPrimaryThatListensOnlyAfterALongStartUp) {
    HolderProcess holder(folder, std::to_string(startUpGap.count()));
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.nextLine(), "locked");
    SingleInstance later(folder);   // the product's own patience
    ASSERT_FALSE(later.tryBecomePrimary());

    const auto forwarded = later.forward({Verb::open, {"/tmp/shot.png"}});
    EXPECT_EQ(forwarded.kind, Kind::answered);
    EXPECT_EQ(forwarded.reply, LaunchReply{});
    EXPECT_EQ(holder.nextLine(), "listening");
    EXPECT_EQ(holder.nextLine(), "handled open /tmp/shot.png");
    holder.closeInput();
    EXPECT_EQ(holder.waitForEnd(), 0);
}

// A holder that ends while still starting, cleanly or not, lets the lock go with its process:
// the later launch stops waiting then, long before its patience is out.
TEST_F(SingleInstanceTest, ALaterLaunchStopsWaitingWhenTheStartingPrimaryEnds) {
    struct Case {
        const char* what;
        void (HolderProcess::*end)();
        int status;
    };
    const Case cases[] = {
        {"ends", &HolderProcess::closeInput, 0},
        {"crashes", &HolderProcess::crash, 128 + SIGKILL},
    };
    for (const auto& c : cases) {
        HolderProcess holder(folder, "never");
        ASSERT_TRUE(holder.started()) << c.what;
        ASSERT_EQ(holder.nextLine(), "locked") << c.what;
        SingleInstance later(folder);
        ASSERT_FALSE(later.tryBecomePrimary()) << c.what;
        // Once the later launch is waiting.
        QObject waiting;
        QTimer::singleShot(0, &waiting, [&holder, &c] { (holder.*c.end)(); });
        const auto forwarded = later.forward({Verb::activate, {}});
        EXPECT_EQ(forwarded.kind, Kind::unreachable) << c.what;
        EXPECT_EQ(forwarded.silence, Silence::noHolder) << c.what;
        EXPECT_EQ(holder.waitForEnd(), c.status) << c.what;
    }
}

// A running instance holds the lock for writing, as an open file. Another program may lock
// the lock file too, for reading, or with a lock of its process's own (`lockf`, F_SETLK):
// none of that is a running instance to hand a request to, which would only wait for an
// answer that never comes. The launch runs, saying why.
TEST_F(SingleInstanceTest, ALockOfAnotherProgramsIsNoRunningInstanceAndTheLaunchRunsSayingWhy) {
    for (const char* kind : {"open-file-reading", "record-reading", "record-writing", "lockf"}) {
        HolderProcess other(folder, std::string("other:") + kind);
        ASSERT_TRUE(other.started()) << kind;
        ASSERT_EQ(other.nextLine(), "held") << kind;
        SingleInstance launch(folder, patient);
        EXPECT_FALSE(launch.lockIsHeld()) << kind;
        EXPECT_TRUE(launch.tryHoldLock()) << kind;
        const auto said = launch.trouble().value_or("nothing");
        EXPECT_NE(said.find((folder / SingleInstance::lockName).string()), std::string::npos) << kind << ": " << said;
        // A launch that was asked to hand a request on does not wait for it.
        const auto forwarded = SingleInstance(folder, patient).forward({Verb::activate, {}});
        EXPECT_EQ(forwarded.kind, Kind::unreachable) << kind;
        EXPECT_EQ(forwarded.silence, Silence::noHolder) << kind;
        other.closeInput();
        EXPECT_EQ(other.waitForEnd(), 0) << kind;
    }
}

// How a launch in a process of its own came out: it holds the lock, it found the lock held
// and would hand its request on, or it runs without the lock.
enum class Outcome { primary, forwards, runsUnguarded, other };

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    const char* names[] = {"primary", "forwards", "runs unguarded", "other"};
    return out << names[int(outcome)];
}

Outcome outcomeOf(HolderProcess& launch) {
    if (launch.nextLine() == "locked") return Outcome::primary;
    switch (launch.waitForEnd()) {
    case 3: return Outcome::forwards;
    case 4: return Outcome::runsUnguarded;
    default: return Outcome::other;
    }
}

// Launches waiting for a starting one ask, again and again, whether a launch holds the lock;
// several at once, as when a few are made while the first still starts. However their asking
// falls against the first launches made meanwhile, each of those holds the lock, and a launch
// after it finds the lock held: never two primaries.
TEST_F(SingleInstanceTest, FirstLaunchesBesideLaunchesAskingAboutTheLockMakeExactlyOnePrimary) {
    constexpr int askingLaunches = 3;
    constexpr int rounds = 2000;
    std::vector<std::unique_ptr<HolderProcess>> asking;
    for (int launch = 0; launch < askingLaunches; ++launch) {
        asking.push_back(std::make_unique<HolderProcess>(folder, "probe"));
        ASSERT_EQ(asking.back()->nextLine(), "probing");
    }
    for (int round = 0; round < rounds; ++round) {
        SingleInstance first(folder, patient);
        ASSERT_TRUE(first.tryHoldLock());
        ASSERT_EQ(first.trouble(), std::nullopt) << "the first launch of round " << round << " runs without the lock";
        ASSERT_FALSE(SingleInstance(folder, patient).tryHoldLock()) << "round " << round << " has two primaries";
    }
}

// Launches made at one moment over something left at the lock's name, beside launches asking
// whether the lock is held: each clears it away, but only one puts its lock file there, and
// the others find that one held. Never two primaries, and none without the lock.
TEST_F(SingleInstanceTest, LaunchesAtOneMomentOverSomethingLeftAtTheLocksNameMakeExactlyOnePrimary) {
    constexpr int askingLaunches = 3;
    constexpr int launches = 4;
    const auto lockFile = folder / SingleInstance::lockName;
    std::vector<std::unique_ptr<HolderProcess>> asking;
    for (int launch = 0; launch < askingLaunches; ++launch) {
        asking.push_back(std::make_unique<HolderProcess>(folder, "probe"));
        ASSERT_EQ(asking.back()->nextLine(), "probing");
    }
    const auto folderOf = [&](int files) {
        return [&lockFile, files] {
            std::filesystem::create_directory(lockFile);
            for (int file = 0; file < files; ++file) std::ofstream(lockFile / std::to_string(file)) << "x";
        };
    };
    struct Case {
        const char* what;
        int rounds;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a folder", 100, folderOf(1)},
        // Long to clear away: launches meet while clearing it even on a busy machine, where
        // they seldom run side by side.
        {"a folder of many files", 20, folderOf(300)},
        {"a pipe", 100, [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); }},
        {"a link", 100, [&] { std::filesystem::create_symlink(folder / "elsewhere", lockFile); }},
    };
    for (const auto& c : cases) {
        int failedRounds = 0;
        for (int round = 0; round < c.rounds; ++round) {
            std::filesystem::remove_all(lockFile);
            c.plant();
            std::vector<std::unique_ptr<SingleInstance>> instances;
            for (int launch = 0; launch < launches; ++launch) {
                instances.push_back(std::make_unique<SingleInstance>(folder, patient));
            }
            std::latch start(launches);
            std::vector<std::thread> threads;
            for (auto& instance : instances) {
                threads.emplace_back([&start, &instance] {
                    start.arrive_and_wait();
                    instance->tryHoldLock();
                });
            }
            for (auto& thread : threads) thread.join();
            const auto primaries = std::count_if(instances.begin(), instances.end(), [](const auto& instance) {
                return instance->isPrimary() && !instance->trouble();
            });
            const auto unguarded = std::count_if(instances.begin(), instances.end(),
                                                 [](const auto& instance) { return instance->trouble().has_value(); });
            if (primaries != 1 || unguarded != 0) ++failedRounds;
        }
        EXPECT_EQ(failedRounds, 0) << c.what << ": " << failedRounds << " of " << c.rounds << " rounds";
    }
    // Each lock file that did not take the name went again.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path(), lockFile) << "left behind";
    }
}

// This process's environment without the variables that name places, and with those given.
std::vector<std::string> environmentNaming(const std::vector<std::string>& places) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("TMPDIR=")) environment.emplace_back(text);
    }
    environment.insert(environment.end(), places.begin(), places.end());
    return environment;
}

// Without a runtime folder, and with TMPDIR naming no folder, or one only from the working
// folder, launches made from different working folders still meet in one folder of the
// system's temporary folder, where one of them runs.
TEST_F(SingleInstanceTest, LaunchesFromTwoWorkingFoldersWithoutAUsableTemporaryFolderMakeOnePrimary) {
    // A system's temporary folder of this test's own, which no other launch uses.
    const std::filesystem::path system = folder / "system";
    const std::filesystem::path one = folder / "one";
    const std::filesystem::path two = folder / "two";
    const std::string launchOverThePlaces = "-" + system.string();
    for (const auto& given : {(folder / "missing").string(), std::string("."), std::string("relative")}) {
        for (const auto& at : {system, one, two}) {
            std::filesystem::remove_all(at);
            std::filesystem::create_directory(at);
        }
        std::filesystem::create_directory(one / "relative");
        std::filesystem::create_directory(two / "relative");
        const auto environment = environmentNaming({"TMPDIR=" + given});

        HolderProcess first(launchOverThePlaces, "never", {.workingFolder = one, .environment = environment});
        ASSERT_TRUE(first.started()) << given;
        EXPECT_EQ(outcomeOf(first), Outcome::primary) << given;
        HolderProcess second(launchOverThePlaces, "never", {.workingFolder = two, .environment = environment});
        ASSERT_TRUE(second.started()) << given;
        EXPECT_EQ(outcomeOf(second), Outcome::forwards) << given;
        EXPECT_TRUE(SingleInstance(system / ("pelmora-" + std::to_string(::getuid()))).lockIsHeld()) << given;
        for (const auto& working : {one, two}) {
            EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(working), {}), 1) << given;
        }
    }
}

// What keeps one launch of a user from holding the lock in a folder keeps every launch of the
// user: each goes on to the next place, and they all meet there, where one runs and listens.
// Permissions do not bind the superuser, whose tests make the launches nobody's.
TEST_F(SingleInstanceTest, APlaceTheUserCannotWriteIsPassedOverAlikeByEveryLaunch) {
    const bool superuser = ::geteuid() == 0;
    const uid_t user = superuser ? 65534 : ::getuid();
    const gid_t group = superuser ? 65534 : ::getgid();
    const std::string own = "pelmora-" + std::to_string(user);
    // In /tmp, which anyone may pass through on the way to the folders made there for nobody.
    QTemporaryDir reachable("/tmp/pelmora-test-XXXXXX");
    ASSERT_TRUE(reachable.isValid());
    const std::filesystem::path base = reachable.path().toStdString();
    ASSERT_EQ(::chmod(base.c_str(), 0711), 0);
    const std::filesystem::path runtime = base / "runtime";
    const std::filesystem::path temporary = base / "temporary";
    const std::filesystem::path system = base / "system";
    const auto usersFolder = [&](const std::filesystem::path& at, mode_t mode) {
        std::filesystem::create_directory(at);
        return ::chown(at.c_str(), user, group) == 0 && ::chmod(at.c_str(), mode) == 0;
    };
    const auto lockFileIn = [&](const std::filesystem::path& at, uid_t owner, mode_t mode) {
        std::ofstream(at / SingleInstance::lockName) << "";
        const auto lockFile = (at / SingleInstance::lockName).string();
        return ::chown(lockFile.c_str(), owner, group) == 0 && ::chmod(lockFile.c_str(), mode) == 0;
    };
    struct Case {
        const char* what;
        bool runtimeNamed;             // XDG_RUNTIME_DIR names `runtime`
        std::function<bool()> plant;   // false when it cannot be planted here
        std::filesystem::path place;   // where the launches meet
    };
    const Case cases[] = {
        {"a runtime folder that may not be written", true, [&] { return ::chmod(runtime.c_str(), 0500) == 0; },
         temporary / own},
        {"a runtime folder that may not be entered", true, [&] { return ::chmod(runtime.c_str(), 0) == 0; },
         temporary / own},
        {"a lock file that may only be read", true, [&] { return lockFileIn(runtime, user, 0400); }, temporary / own},
        // Only the superuser can make a file someone else's.
        {"another user's lock file", true, [&] { return superuser && lockFileIn(runtime, 0, 0600); }, temporary / own},
        {"a folder left at the lock's name that may not be cleared", true,
         [&] {
             const auto left = runtime / SingleInstance::lockName;
             return usersFolder(left, 0700) && usersFolder(left / "kept", 0700) && lockFileIn(left / "kept", user, 0600) &&
                    ::chmod((left / "kept").c_str(), 0500) == 0;
         },
         temporary / own},
        {"a TMPDIR that may not be written", false, [&] { return ::chmod(temporary.c_str(), 0500) == 0; },
         system / own},
        {"a fallback folder's lock file that may only be read", false,
         [&] { return usersFolder(temporary / own, 0700) && lockFileIn(temporary / own, user, 0400); }, system / own},
        {"neither a runtime folder nor a TMPDIR that may be written", true,
         [&] { return ::chmod(runtime.c_str(), 0500) == 0 && ::chmod(temporary.c_str(), 0500) == 0; }, system / own},
    };
    for (const auto& c : cases) {
        for (const auto& at : {runtime, temporary, system}) {
            // Entered again first, to be cleared.
            for (const auto& inside : {at, at / SingleInstance::lockName, at / SingleInstance::lockName / "kept"}) {
                ::chmod(inside.c_str(), 0700);
            }
            std::filesystem::remove_all(at);
        }
        ASSERT_TRUE(usersFolder(runtime, 0700) && usersFolder(temporary, 0700)) << c.what;
        // Like /tmp: the superuser's, where anyone may make a folder of their own.
        std::filesystem::create_directory(system);
        ASSERT_EQ(::chmod(system.c_str(), 01777), 0) << c.what;
        if (!c.plant()) {
            std::cout << "not planted here: " << c.what << '\n';
            continue;
        }
        std::vector<std::string> places{"TMPDIR=" + temporary.string()};
        if (c.runtimeNamed) places.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        const LaunchPlace place{.workingFolder = {}, .environment = environmentNaming(places), .unprivileged = true};
        const std::string launchOverThePlaces = "-" + system.string();

        HolderProcess first(launchOverThePlaces, "0", place);
        ASSERT_TRUE(first.started()) << c.what;
        const auto said = first.nextLine();
        if (!said && first.waitForEnd() == 77) GTEST_SKIP() << "no other user to run the launches as here";
        EXPECT_EQ(said.value_or("nothing"), "locked") << c.what;
        EXPECT_EQ(first.nextLine(), "listening") << c.what;
        HolderProcess second(launchOverThePlaces, "never", place);
        ASSERT_TRUE(second.started()) << c.what;
        EXPECT_EQ(outcomeOf(second), Outcome::forwards) << c.what;
        // The socket is beside the lock, for the second to reach the first.
        EXPECT_TRUE(SingleInstance(c.place).lockIsHeld()) << c.what;
        struct stat socket {};
        EXPECT_EQ(::lstat((c.place / SingleInstance::socketName).c_str(), &socket), 0) << c.what;
        EXPECT_TRUE(S_ISSOCK(socket.st_mode)) << c.what;
    }
}

// The fallback folder under the temporary folder, found without XDG_RUNTIME_DIR.
class SingleInstanceFallbackTest : public SingleInstanceTest {
protected:
    std::optional<std::string> savedRuntime;
    std::optional<std::string> savedTemp;
    std::filesystem::path fallback = folder / ("pelmora-" + std::to_string(::getuid()));

    void SetUp() override {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = runtime;
        if (const char* temp = std::getenv("TMPDIR")) savedTemp = temp;
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    void TearDown() override {
        if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        if (savedTemp) ::setenv("TMPDIR", savedTemp->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
};

TEST_F(SingleInstanceFallbackTest, WithoutARuntimeFolderAPrivateFolderOfOurOwnIsMadeAndUsed) {
    SingleInstance first;
    EXPECT_TRUE(first.tryBecomePrimary());
    EXPECT_EQ(first.trouble(), std::nullopt);
    EXPECT_EQ(first.socketPath(), fallback / SingleInstance::socketName);
    struct stat status {};
    ASSERT_EQ(::lstat(fallback.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    SingleInstance second;
    EXPECT_FALSE(second.tryBecomePrimary());
}

// The runtime folder first, then the fallback folder in TMPDIR, then the one in the system's
// temporary folder. A TMPDIR that names no folder, or names one only from the working folder,
// is passed over: launches from anywhere meet in one folder.
TEST_F(SingleInstanceFallbackTest, ThePlacesAreTheRuntimeFolderAndTheTemporaryFoldersInTurn) {
    using Place = SingleInstance::Place;
    std::ofstream(folder / "file") << "x";
    const std::string own = "pelmora-" + std::to_string(::getuid());
    const Place system{std::filesystem::path("/tmp") / own, true};
    for (const auto& given : {(folder / "missing").string(), (folder / "file").string(), std::string("."),
                              std::string("relative"), std::string(), std::string("/tmp"), std::string("/tmp/")}) {
        ::setenv("TMPDIR", given.c_str(), 1);
        EXPECT_EQ(SingleInstance::places(), std::vector<Place>{system}) << given;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    EXPECT_EQ(SingleInstance::places(), (std::vector<Place>{{fallback, true}, system}));
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    EXPECT_EQ(SingleInstance::places(), (std::vector<Place>{{folder / "runtime", false}, {fallback, true}, system}));
    ::setenv("XDG_RUNTIME_DIR", "runtime", 1);
    EXPECT_EQ(SingleInstance::places(), (std::vector<Place>{{fallback, true}, system}));
}

// A fallback folder that someone else could reach is never used: the launch goes on to the
// next, and runs without the guard, saying why of each, when none is left.
TEST_F(SingleInstanceFallbackTest, AFallbackFolderThatIsNotOursAloneIsPassedOverOrRefusedSayingWhy) {
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const std::filesystem::path system = folder / "system";
    std::filesystem::create_directory(system);
    const auto systemFallback = system / fallback.filename();
    struct Case {
        const char* what;
        std::function<bool(const std::filesystem::path&)> plant;   // false when it cannot be planted here
    };
    const Case cases[] = {
        {"open to others",
         [](const auto& at) { return ::mkdir(at.c_str(), 0777) == 0 && ::chmod(at.c_str(), 0777) == 0; }},
        {"a link to a private folder", [&](const auto& at) { return ::symlink(elsewhere.c_str(), at.c_str()) == 0; }},
        {"a file", [](const auto& at) { return bool(std::ofstream(at) << "x"); }},
        // Only the superuser can give a folder away.
        {"another user's",
         [](const auto& at) { return ::mkdir(at.c_str(), 0700) == 0 && ::chown(at.c_str(), ::getuid() + 1, ::getgid()) == 0; }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(fallback);
        std::filesystem::remove_all(systemFallback);
        if (!c.plant(fallback)) {
            std::cout << "not planted here: " << c.what << '\n';
            continue;
        }
        {
            SingleInstance passingOver(SingleInstance::places(system), patient);
            EXPECT_TRUE(passingOver.tryBecomePrimary()) << c.what;
            EXPECT_EQ(passingOver.trouble(), std::nullopt) << c.what;
            EXPECT_EQ(passingOver.socketPath(), systemFallback / SingleInstance::socketName) << c.what;
        }
        std::filesystem::remove_all(systemFallback);
        ASSERT_TRUE(c.plant(systemFallback)) << c.what;
        SingleInstance refused(SingleInstance::places(system), patient);
        EXPECT_TRUE(refused.tryBecomePrimary()) << c.what;
        ASSERT_TRUE(refused.trouble().has_value()) << c.what;
        EXPECT_NE(refused.trouble()->find(fallback.string()), std::string::npos) << c.what;
        EXPECT_NE(refused.trouble()->find(systemFallback.string()), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(elsewhere / SingleInstance::lockName)) << c.what;
    }
}

// What trouble() says names the folder, lock file or socket met as a launch names files: a
// name holding an escape sequence, from XDG_RUNTIME_DIR, TMPDIR or as given, comes quoted, so
// that printing it cannot work the terminal.
TEST_F(SingleInstanceFallbackTest, TroubleQuotesTheNamesItGives) {
    const std::string retitling = "\033]0;owned\007";
    const auto privateFolderNamed = [&](const std::string& name) {
        const auto at = folder / name;
        std::filesystem::create_directory(at);
        std::filesystem::permissions(at, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        return at;
    };
    int reader = -1;
    struct Case {
        const char* what;
        // Plants the case and gives the launch to make and the name its trouble gives.
        std::function<std::pair<std::unique_ptr<SingleInstance>, std::filesystem::path>()> plant;
    };
    const Case cases[] = {
        {"a given folder open to others",
         [&] {
             const auto at = privateFolderNamed("open" + retitling);
             std::filesystem::permissions(at, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                          std::filesystem::perm_options::add);
             return std::pair(std::make_unique<SingleInstance>(at), at);
         }},
        {"fallback folders open to others, in TMPDIR and the system's temporary folder",
         [&] {
             const auto temporary = privateFolderNamed("tmp" + retitling);
             ::setenv("TMPDIR", temporary.c_str(), 1);
             const auto system = privateFolderNamed("system" + retitling);
             for (const auto& in : {system, temporary}) {
                 const auto at = in / ("pelmora-" + std::to_string(::getuid()));
                 std::filesystem::create_directory(at);
                 std::filesystem::permissions(at, std::filesystem::perms::all, std::filesystem::perm_options::replace);
             }
             return std::pair(std::make_unique<SingleInstance>(SingleInstance::places(system), patient),
                              temporary / ("pelmora-" + std::to_string(::getuid())));
         }},
        {"a lock held only for reading, in XDG_RUNTIME_DIR",
         [&] {
             const auto runtime = privateFolderNamed("run" + retitling);
             ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
             const auto lockFile = runtime / SingleInstance::lockName;
             reader = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             struct flock range {};
             range.l_type = F_RDLCK;
             range.l_whence = SEEK_SET;
             EXPECT_EQ(::fcntl(reader, F_OFD_SETLK, &range), 0);
             return std::pair(std::make_unique<SingleInstance>(), lockFile);
         }},
        {"a socket name too long to listen on, in XDG_RUNTIME_DIR",
         [&] {
             const auto runtime = privateFolderNamed("long" + retitling + std::string(100, 'x'));
             ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
             return std::pair(std::make_unique<SingleInstance>(), runtime / SingleInstance::socketName);
         }},
    };
    for (const auto& c : cases) {
        ::unsetenv("XDG_RUNTIME_DIR");
        const auto [launch, named] = c.plant();
        EXPECT_TRUE(launch->tryBecomePrimary()) << c.what;
        ASSERT_TRUE(launch->trouble().has_value()) << c.what;
        EXPECT_NE(launch->trouble()->find(quotedForTerminal(named.native())), std::string::npos)
            << c.what << ": " << quotedForTerminal(*launch->trouble());
        EXPECT_EQ(launch->trouble()->find('\033'), std::string::npos) << c.what;
    }
    if (reader >= 0) ::close(reader);
}

}  // namespace
}  // namespace pelmora
