#include "platform/desktop/ReceivedBytes.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pelmora::platform {

namespace {

// The remote port of the TCP connection open as `fd`, or -1 for anything else (a file, a
// local socket, a listening or unconnected one). A descriptor that another thread closes
// meanwhile simply answers as no connection.
int remotePortOf(int fd) {
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) return -1;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return -1;
    if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return -1;
}

// A kernel older than the count answers with a shorter record: nothing is known then.
std::uint64_t bytesReceivedOn(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
    if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return 0;
    return info.tcpi_bytes_received;
}

// Calls `use` with each descriptor of this process that is a TCP connection to one of
// `ports`, just after its port was read.
void forEachConnectionTo(std::span<const std::uint16_t> ports, const std::function<void(int)>& use) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return;
    const int listing = ::dirfd(descriptors);
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd < 0 || fd == listing || fd > INT_MAX) continue;
        const int port = remotePortOf(int(fd));
        if (port >= 0 && std::find(ports.begin(), ports.end(), std::uint16_t(port)) != ports.end()) use(int(fd));
    }
    ::closedir(descriptors);
}

}  // namespace

std::uint64_t tcpBytesReceivedFromPorts(std::span<const std::uint16_t> ports) {
    std::uint64_t total = 0;
    forEachConnectionTo(ports, [&total](int fd) { total += bytesReceivedOn(fd); });
    return total;
}

void shutDownTcpConnectionsToPorts(std::span<const std::uint16_t> ports) {
    forEachConnectionTo(ports, [](int fd) { ::shutdown(fd, SHUT_RDWR); });
}

}  // namespace pelmora::platform
