#include "platform/desktop/ReceivedBytes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <fcntl.h>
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

std::uint64_t receivedFrom(std::initializer_list<std::uint16_t> ports) {
    return tcpBytesReceivedFromPorts(std::span(ports.begin(), ports.size()));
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
    const auto fromServer = [&] { return receivedFrom({server.serverPort()}); };
    const auto fromClient = [&] { return receivedFrom({client.localPort()}); };
    ASSERT_TRUE(waitFor([&] { return fromServer() >= std::uint64_t(down.size()); })) << fromServer();
    ASSERT_TRUE(waitFor([&] { return fromClient() >= std::uint64_t(up.size()); })) << fromClient();
    EXPECT_EQ(fromServer(), std::uint64_t(down.size()));
    EXPECT_EQ(fromClient(), std::uint64_t(up.size()));
    EXPECT_LE(client.bytesAvailable(), 1024);
    EXPECT_EQ(receivedFrom({idle.serverPort()}), 0u);
    // Several ports: the sum over their connections, each counted once.
    EXPECT_EQ(receivedFrom({server.serverPort(), client.localPort(), idle.serverPort(), server.serverPort()}),
              std::uint64_t(down.size() + up.size()));

    client.abort();
    EXPECT_EQ(fromServer(), 0u);
}

// Ending the connections to a port ends them under whoever reads them, whatever the other
// side still sends; the descriptors stay open, and a connection to another port goes on.
TEST(ReceivedBytes, ShuttingDownEndsTheConnectionsToAPortAndNoOthers) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket bystander;
    bystander.connectToHost(QHostAddress::LocalHost, other.serverPort());
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections() && other.hasPendingConnections(); }));
    QTcpSocket* accepted = server.nextPendingConnection();
    QTcpSocket* otherAccepted = other.nextPendingConnection();
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    const qintptr descriptor = client.socketDescriptor();

    const std::uint16_t ended[] = {server.serverPort()};
    shutDownTcpConnectionsToPorts(ended);
    EXPECT_NE(::fcntl(int(descriptor), F_GETFD), -1) << "the descriptor was closed under its owner";
    accepted->write(QByteArray(40'000, 'a'));  // sent after the end: never read
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(client.readAll().contains('a'));
    EXPECT_TRUE(waitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(receivedFrom({server.serverPort()}), 0u);

    otherAccepted->write("still here");
    ASSERT_TRUE(waitFor([&] { return bystander.bytesAvailable() >= 10; }));
    EXPECT_EQ(bystander.readAll(), "still here");
    EXPECT_EQ(bystander.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace pelmora::platform
