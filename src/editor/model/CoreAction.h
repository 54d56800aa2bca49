#pragma once

#include <string>

namespace pelmora {

namespace platform {
class UsageAnalytics;
}

// Sends the usage signal "core_action" with the action through the one send rule, which
// drops it unless the client runs and usage sharing is on. Without analytics, nothing.
void sendCoreAction(platform::UsageAnalytics* analytics, std::string action);

}  // namespace pelmora
