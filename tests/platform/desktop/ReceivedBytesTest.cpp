#include "platform/desktop/ReceivedBytes.h"

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "support/Patience.h"

namespace pelmora::platform {
namespace {

// Runs the event loop until `done` holds; false when the kernel never got there.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > pelmora::testing::patientWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Each side of one loopback connection counts what came from the other side's port, as it
// arrives, whether or not it was read; a closed connection no longer counts.
TEST(ReceivedBytes, EachConnectionCountsWhatArrivedFromItsRemotePortReadOrNot) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpServer idle;  // listening, and never connected to
    ASSERT_TRUE(idle.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.setReadBufferSize(1024);  // the rest stays with the kernel, unread
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* accepted = server.nextPendingConnection();
    ASSERT_TRUE(accepted);

    const QByteArray down(40'000, 'd');  // within the first receive window
    const QByteArray up(12'345, 'u');
    accepted->write(down);
    client.write(up);
    const auto fromServer = [&] { return tcpBytesReceivedFromPort(server.serverPort()); };
    const auto fromClient = [&] { return tcpBytesReceivedFromPort(client.localPort()); };
    ASSERT_TRUE(waitFor([&] { return fromServer() >= std::uint64_t(down.size()); })) << fromServer();
    ASSERT_TRUE(waitFor([&] { return fromClient() >= std::uint64_t(up.size()); })) << fromClient();
    EXPECT_EQ(fromServer(), std::uint64_t(down.size()));
    EXPECT_EQ(fromClient(), std::uint64_t(up.size()));
    EXPECT_LE(client.bytesAvailable(), 1024);
    EXPECT_EQ(tcpBytesReceivedFromPort(idle.serverPort()), 0u);

    client.abort();
    EXPECT_EQ(fromServer(), 0u);
}

}  // namespace
}  // namespace pelmora::platform
