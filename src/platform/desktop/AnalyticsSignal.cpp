/*
 * Maps the kind held in the variant to a name and string parameters. An update carries both
 * versions, a core action carries its action name, and a launch, the fallback, carries nothing.
 */
#include "platform/desktop/AnalyticsSignal.h"

namespace pelmora::platform {

std::string AnalyticsSignal::name() const {
    if (std::holds_alternative<UpdateInstalled>(value_)) return "update_installed";
    if (std::holds_alternative<CoreAction>(value_)) return "core_action";
    return "app_launch";
}

std::map<std::string, std::string> AnalyticsSignal::parameters() const {
    if (const auto* update = std::get_if<UpdateInstalled>(&value_)) {
        return {{"from_version", update->from}, {"to_version", update->to}};
    }
    if (const auto* action = std::get_if<CoreAction>(&value_)) return {{"action", action->name}};
    return {};
}

}  // namespace pelmora::platform
