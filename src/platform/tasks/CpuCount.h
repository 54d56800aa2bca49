#pragma once

#include <cstddef>

#include <sched.h>

namespace pelmora::platform {

// How many CPUs the process may run on: those in its affinity mask (a container or
// `taskset` may allow fewer than the machine has), at least one. Read anew on each call.
int usableCpuCount();

// The CPUs set in an affinity mask of `bytes` bytes, at least one.
int cpuCountOf(const cpu_set_t* mask, std::size_t bytes);

}  // namespace pelmora::platform
