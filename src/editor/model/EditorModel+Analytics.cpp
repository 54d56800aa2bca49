// Usage signals of the editor's actions, all through the one send rule, which drops them
// unless the client runs and usage sharing is on.
#include "editor/model/EditorModel.h"
#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/UsageAnalytics.h"

namespace pelmora {

void EditorModel::sendCoreAction(const char* action) {
    if (services_.analytics) services_.analytics->send(platform::AnalyticsSignal::coreAction(action));
}

}  // namespace pelmora
