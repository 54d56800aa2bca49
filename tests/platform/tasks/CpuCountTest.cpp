/*
 * Tests the CPU-counting helpers. cpuCountOf counts the CPUs set in a dynamically sized affinity
 * mask and gives at least one, even for an empty or null mask. usableCpuCount follows the calling
 * thread's affinity, checked by narrowing it to one CPU and then restoring it.
 */
#include "platform/tasks/CpuCount.h"

#include <initializer_list>
#include <thread>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(CpuCount, CountsTheCpusSetInTheMaskAndNeverLessThanOne) {
    struct Case {
        const char* name;
        std::initializer_list<int> cpus;
        int expected;
    };
    const Case cases[] = {
        {"one", {0}, 1},
        {"two of many, not from the start", {3, 5}, 2},
        {"a high-numbered CPU", {1000}, 1},
        {"four in a row", {0, 1, 2, 3}, 4},
        {"none", {}, 1},
    };
    for (const Case& c : cases) {
        // A mask sized for 1024 CPUs holds CPU 1000, so the high-numbered case fits; the _S macros
        // take its byte size instead of the fixed cpu_set_t size.
        cpu_set_t* mask = CPU_ALLOC(1024);
        ASSERT_TRUE(mask);
        const std::size_t bytes = CPU_ALLOC_SIZE(1024);
        CPU_ZERO_S(bytes, mask);
        for (int cpu : c.cpus) CPU_SET_S(cpu, bytes, mask);
        EXPECT_EQ(cpuCountOf(mask, bytes), c.expected) << c.name;
        CPU_FREE(mask);
    }
    // A null mask of zero bytes also counts as one.
    EXPECT_EQ(cpuCountOf(nullptr, 0), 1);
}

TEST(CpuCount, FollowsTheAffinityTheThreadIsGiven) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(usableCpuCount(), CPU_COUNT(&original));

    // Takes the lowest CPU the thread may use, so pinning to it alone is accepted.
    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t single;
    CPU_ZERO(&single);
    CPU_SET(first, &single);
    ASSERT_EQ(sched_setaffinity(0, sizeof single, &single), 0);
    EXPECT_EQ(usableCpuCount(), 1);
    // Restores the original mask so later tests on this thread keep every CPU they had.
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

TEST(CpuCount, TheProcessMayUseSomeButNotMoreThanTheMachineHas) {
    const int usable = usableCpuCount();
    EXPECT_GE(usable, 1);
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(usable, int(std::thread::hardware_concurrency()));
    }
}

}  // namespace
}  // namespace pelmora::platform
