#include "platform/desktop/ReceivedBytes.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

std::uint64_t tcpBytesReceivedFromPort(std::uint16_t port) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return 0;
    const int listing = ::dirfd(descriptors);
    std::uint64_t total = 0;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd < 0 || fd == listing || fd > INT_MAX) continue;
        if (remotePortOf(int(fd)) == int(port)) total += bytesReceivedOn(int(fd));
    }
    ::closedir(descriptors);
    return total;
}

}  // namespace pelmora::platform
