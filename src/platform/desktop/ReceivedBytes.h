#pragma once

#include <cstdint>

namespace pelmora::platform {

// How many bytes this process has received, as the kernel counts them on arrival whether
// or not anyone read them yet, on its open TCP connections to `port` of any host: the sum
// over every such connection, each from its start. Counted for connections that another
// thread (a network library's own) reads, which the caller cannot see into. 0 where the
// kernel keeps no such count. Linux; any thread.
std::uint64_t tcpBytesReceivedFromPort(std::uint16_t port);

}  // namespace pelmora::platform
