/*
 * Forwards an action name to usage analytics as a core-action signal, doing nothing without
 * analytics.
 */
#include "editor/model/CoreAction.h"

#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/UsageAnalytics.h"

namespace pelmora {

void sendCoreAction(platform::UsageAnalytics* analytics, std::string action) {
    if (!analytics) return;
    analytics->send(platform::AnalyticsSignal::coreAction(std::move(action)));
}

}  // namespace pelmora
