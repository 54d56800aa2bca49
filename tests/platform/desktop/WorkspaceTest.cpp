#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/Workspace.h"
#include "support/Patience.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

// Every URL handed to the desktop, instead of opening anything.
struct OpenedURLs {
    std::vector<QUrl> urls;
    DesktopWorkspace::Opener opener() {
        return [this](const QUrl& url) {
            urls.push_back(url);
            return true;
        };
    }
};

// Runs the event loop until `done` holds; IPC answers arrive through it.
template <class Condition>
bool processEventsUntil(Condition done) {
    QDeadlineTimer deadline(pelmora::testing::patientWaitMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(Workspace, OnlyWebAndMailAddressesCanBeOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/pelmora", true},
        {"http://example.com", true},
        {"mailto:help@example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///usr/bin/xterm", false},
        {"file:///home/ann/evil.desktop", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"smb://server/share", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases) {
        EXPECT_EQ(Workspace::isOpenableURL(QUrl(QString::fromUtf8(url))), openable) << url;
    }
}

TEST(DesktopWorkspace, HandsOnlyOpenableAddressesAndRealFoldersToTheDesktop) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    std::ofstream(root / "file.txt") << "x";
    OpenedURLs opened;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no such bus")), opened.opener());
    EXPECT_TRUE(workspace.openURL(QUrl(QStringLiteral("https://example.com/pelmora"))));
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("file:///usr/bin/xterm"))));
    EXPECT_TRUE(workspace.openFolder(root));
    EXPECT_FALSE(workspace.openFolder(root / "file.txt"));
    EXPECT_FALSE(workspace.openFolder(root / "missing"));
    EXPECT_EQ(opened.urls, (std::vector<QUrl>{QUrl(QStringLiteral("https://example.com/pelmora")),
                                             QUrl::fromLocalFile(folder.path())}));
}

TEST(DesktopWorkspace, WithoutASessionBusRevealOpensTheFilesFolder) {
    QTemporaryDir folder;
    OpenedURLs opened;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no such bus")), opened.opener());
    workspace.revealFile(fs::path(folder.path().toStdString()) / "shot.png");
    EXPECT_EQ(opened.urls, std::vector<QUrl>{QUrl::fromLocalFile(folder.path())});
}

// A file manager on a private bus, answering ShowItems.
class FakeFileManager : public QDBusVirtualObject {
public:
    QStringList shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems") || message.arguments().size() != 2)
            return false;
        shown += message.arguments().front().toStringList();
        connection.send(message.createReply());
        return true;
    }
};

// The first line written to `fd`, without its end; none when the writer closed it first or
// wrote nothing whole within the limit.
std::optional<std::string> readLine(int fd, QDeadlineTimer deadline) {
    std::string line;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return std::nullopt;
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        if (byte == '\n') return line;
        line += byte;
    }
}

// A session bus of the test's own, listening in a folder of the test's own; skipped where
// dbus-daemon is not installed. The daemon is spawned, not started through QProcess: the way
// QProcess starts a child leaves ThreadSanitizer seeing races that are none in later tests,
// and the whole test program runs as one process under it. Its socket file appears before
// it listens, and a connection refused meanwhile stays refused under its name, so the test
// waits for the address the daemon prints once it accepts connections.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).toStdString();
        if (daemon.empty()) GTEST_SKIP() << "no dbus-daemon here";
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        announcements_ = ends[0];
        const std::string listen = "--address=unix:path=" + folder_.path().toStdString() + "/bus";
        std::vector<char*> arguments{const_cast<char*>(daemon.c_str()), const_cast<char*>("--session"),
                                     const_cast<char*>("--nofork"), const_cast<char*>(listen.c_str()),
                                     const_cast<char*>("--print-address"), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const int spawned = ::posix_spawn(&daemon_, daemon.c_str(), &actions, nullptr, arguments.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            daemon_ = 0;
            GTEST_SKIP() << "dbus-daemon did not start";
        }
        const auto address = readLine(announcements_, QDeadlineTimer(pelmora::testing::patientWaitMs));
        if (!address || address->empty()) GTEST_SKIP() << "dbus-daemon did not listen";
        address_ = QString::fromStdString(*address);
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("file manager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("application"));
        if (daemon_ > 0) {
            ::kill(daemon_, SIGKILL);
            while (::waitpid(daemon_, nullptr, 0) < 0 && errno == EINTR) {}
        }
        if (announcements_ >= 0) ::close(announcements_);
    }

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }

private:
    QTemporaryDir folder_;
    pid_t daemon_ = 0;
    int announcements_ = -1;  // the daemon's standard output, where it prints its address
    QString address_;
};

TEST_F(PrivateBusTest, RevealAsksTheFileManagerToShowTheFile) {
    FakeFileManager manager;
    QDBusConnection managerBus = connect(QStringLiteral("file manager"));
    ASSERT_TRUE(managerBus.isConnected());
    ASSERT_TRUE(managerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    OpenedURLs opened;
    DesktopWorkspace workspace(connect(QStringLiteral("application")), opened.opener());
    workspace.revealFile("/home/ann/My Shots/shot 1.png");
    ASSERT_TRUE(processEventsUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///home/ann/My%20Shots/shot%201.png")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.urls.empty());
}

TEST_F(PrivateBusTest, AnAnswerStillAwaitedWhenTheWorkspaceEndsIsDropped) {
    QTemporaryDir folder;
    OpenedURLs opened;
    {
        DesktopWorkspace workspace(connect(QStringLiteral("application")), opened.opener());
        workspace.revealFile(fs::path(folder.path().toStdString()) / "shot.png");
    }
    // Without a file manager the bus answers each call with an error, which opens the
    // folder; answers come in the order of their calls, so once the later one is here the
    // dropped one would have been too.
    QTemporaryDir later;
    DesktopWorkspace workspace(connect(QStringLiteral("application")), opened.opener());
    workspace.revealFile(fs::path(later.path().toStdString()) / "shot.png");
    ASSERT_TRUE(processEventsUntil([&] { return !opened.urls.empty(); }));
    EXPECT_EQ(opened.urls, std::vector<QUrl>{QUrl::fromLocalFile(later.path())});
}

TEST_F(PrivateBusTest, RevealOpensTheFolderWhenNoFileManagerAnswers) {
    QTemporaryDir folder;
    OpenedURLs opened;
    DesktopWorkspace workspace(connect(QStringLiteral("application")), opened.opener());
    workspace.revealFile(fs::path(folder.path().toStdString()) / "shot.png");
    ASSERT_TRUE(processEventsUntil([&] { return !opened.urls.empty(); }));
    EXPECT_EQ(opened.urls, std::vector<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST(RecordingWorkspace, RecordsEveryRequestInOrder) {
    RecordingWorkspace workspace;
    workspace.revealFile("/tmp/a.png");
    workspace.openFolder("/tmp");
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("file:///etc/passwd"))));
    using Kind = RecordingWorkspace::Request::Kind;
    EXPECT_EQ(workspace.requests(), (std::vector<RecordingWorkspace::Request>{
                                        {Kind::revealFile, "/tmp/a.png"},
                                        {Kind::openFolder, "/tmp"},
                                        {Kind::openURL, "file:///etc/passwd"},
                                    }));
}

}  // namespace
}  // namespace pelmora::platform
