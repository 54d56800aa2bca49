#include "platform/tasks/CpuCount.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

namespace pelmora::platform {

int cpuCountOf(const cpu_set_t* mask, std::size_t bytes) {
    if (!mask) return 1;
    return std::max(1, CPU_COUNT_S(bytes, mask));
}

int usableCpuCount() {
    // The mask must be large enough for every CPU the kernel knows; grow it until it is.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> mask(CPU_ALLOC(cpus), [](cpu_set_t* m) {
            CPU_FREE(m);
        });
        if (!mask) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, mask.get());
        if (sched_getaffinity(0, bytes, mask.get()) == 0) return cpuCountOf(mask.get(), bytes);
        if (errno != EINVAL) break;
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace pelmora::platform
