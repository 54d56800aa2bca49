#include "look/AppDefaults.h"

#include "platform/store/TestHost.h"

namespace pelmora {

platform::Defaults& appDefaults() {
    // Never destroyed, like the standard store: it may be used until the end of the process.
    static platform::Defaults* const store = []() -> platform::Defaults* {
        if (platform::TestHost::isActive()) {
            if (auto suite = platform::Defaults::makeSuite("com.dellowyn.korvane.tests")) {
                return suite.release();
            }
        }
        return &platform::Defaults::standard();
    }();
    return *store;
}

}  // namespace pelmora
