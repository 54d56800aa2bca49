/*
 * Keeps the test-program flag in a function-local atomic, so it can be set and read from any
 * thread.
 */
#include "platform/store/TestHost.h"

#include <atomic>

namespace pelmora::platform {
namespace {

std::atomic<bool>& flag() {
    static std::atomic<bool> active = false;
    return active;
}

}  // namespace

void TestHost::set(bool active) { flag() = active; }

bool TestHost::isActive() { return flag(); }

}  // namespace pelmora::platform
