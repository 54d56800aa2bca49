#pragma once

#include <map>
#include <string>
#include <variant>

namespace pelmora::platform {

// A usage signal: a name and string parameters, never image data, file names or typed text.
class AnalyticsSignal {
public:
    struct UpdateInstalled {
        std::string from;
        std::string to;
        bool operator==(const UpdateInstalled&) const = default;
    };
    struct CoreAction {
        std::string name;  // "tilt_used", "opened_file", "copied", "exported", ...
        bool operator==(const CoreAction&) const = default;
    };
    struct AppLaunch {
        bool operator==(const AppLaunch&) const = default;
    };

    static AnalyticsSignal updateInstalled(std::string from, std::string to) {
        return AnalyticsSignal(UpdateInstalled{std::move(from), std::move(to)});
    }
    static AnalyticsSignal coreAction(std::string name) { return AnalyticsSignal(CoreAction{std::move(name)}); }
    static AnalyticsSignal appLaunch() { return AnalyticsSignal(AppLaunch{}); }

    // "update_installed", "core_action" or "app_launch".
    std::string name() const;
    // "from_version"/"to_version", "action", or nothing.
    std::map<std::string, std::string> parameters() const;

    const std::variant<UpdateInstalled, CoreAction, AppLaunch>& value() const { return value_; }
    bool operator==(const AnalyticsSignal&) const = default;

private:
    explicit AnalyticsSignal(std::variant<UpdateInstalled, CoreAction, AppLaunch> value)
        : value_(std::move(value)) {}

    std::variant<UpdateInstalled, CoreAction, AppLaunch> value_;
};

}  // namespace pelmora::platform
