#pragma once

#include <cstdint>
#include <span>

namespace pelmora::platform {

// How many bytes this process has received, as the kernel counts them on arrival whether
// or not anyone read them yet, on its open TCP connections to any of `ports` of any host:
// the sum over every such connection, each from its start and each once. Counted for
// connections that another thread (a network library's own) reads, which the caller cannot
// see into. 0 where the kernel keeps no such count. Linux; any thread.
std::uint64_t tcpBytesReceivedFromPorts(std::span<const std::uint16_t> ports);

// Ends this process's open TCP connections to any of `ports`, under whichever thread reads
// them: the other side is told, and a reader gets what arrived already and then the end, or
// an error as soon as anything more comes. Each descriptor stays open for its owner to
// close. Linux; any thread.
void shutDownTcpConnectionsToPorts(std::span<const std::uint16_t> ports);

}  // namespace pelmora::platform
