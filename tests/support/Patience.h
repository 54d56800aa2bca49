#pragma once

namespace pelmora::testing {

// How long a test waits, polling, for what a real thread, process or the kernel does: far
// past anything even a heavily loaded machine needs, since only a fault ever waits it out.
inline constexpr int patientWaitMs = 60000;

}  // namespace pelmora::testing
