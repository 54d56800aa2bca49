#pragma once

namespace pelmora::platform {

// Whether the process is a test program. The test main switches it on before any test runs;
// parts that must never touch the user's own files or services (the application's defaults
// store, the crash reporter) ask it.
class TestHost {
public:
    static void set(bool active);
    static bool isActive();
};

}  // namespace pelmora::platform
