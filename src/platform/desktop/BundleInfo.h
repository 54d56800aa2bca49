#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class QUrl;

namespace pelmora::platform {

// The application's information dictionary: the facts it knows about itself, compiled in
// by CMake (name, version, build) together with the keys of the services it may talk to,
// which are build settings and empty unless a build sets them. Immutable; any thread.
class BundleInfo {
public:
    using Value = std::variant<std::string, std::int64_t, bool>;

    static constexpr std::string_view displayNameKey = "CFBundleDisplayName";
    static constexpr std::string_view nameKey = "CFBundleName";
    static constexpr std::string_view shortVersionKey = "CFBundleShortVersionString";
    static constexpr std::string_view versionKey = "CFBundleVersion";
    static constexpr std::string_view analyticsAppIDKey = "PelmoraAnalyticsAppID";
    static constexpr std::string_view crashReporterKeyKey = "PelmoraCrashReporterKey";
    static constexpr std::string_view crashReporterEnvironmentKey = "PelmoraCrashReporterEnvironment";

    explicit BundleInfo(std::map<std::string, Value, std::less<>> entries = {})
        : entries_(std::move(entries)) {}

    // The dictionary of this build.
    static const BundleInfo& main();

    // The value under `key`; none when absent.
    const Value* value(std::string_view key) const;

private:
    std::map<std::string, Value, std::less<>> entries_;
};

// "CFBundleDisplayName" when it is a text (an empty one too), else "CFBundleName" when it
// is a text, else "App".
std::string appDisplayName(const BundleInfo& info = BundleInfo::main());
// "CFBundleShortVersionString" when it is a text, else "0.0.0".
std::string appVersion(const BundleInfo& info = BundleInfo::main());
// "CFBundleVersion" when it is a text, else "0".
std::string appBuildNumber(const BundleInfo& info = BundleInfo::main());
// The text under `key` with Unicode white space and line breaks trimmed at both ends; none when the key is absent,
// holds no text, or nothing is left after trimming.
std::optional<std::string> infoPlistString(std::string_view key,
                                           const BundleInfo& info = BundleInfo::main());

// The links the settings panes open and the feedback server's base address, each made once
// from this build's host settings. A link whose setting is empty or unusable is an empty
// (invalid) URL, and whoever shows it hides it. The privacy settings page of the original
// desktop has no counterpart here, so `privacySettingsURL` is always empty.
const QUrl& websiteURL();        // https://<web host>/pelmora
const QUrl& privacyPolicyURL();  // https://<web host>/pelmora/privacy
const QUrl& supportMailURL();    // mailto:<support mailbox>
const QUrl& apiBaseURL();        // https://<API host>/korvane
const QUrl& privacySettingsURL();

// How the links are made: an https address of a bare host name (letters, digits, dots and
// hyphens, an optional port) and an absolute path, or a mailto address of one plain
// mailbox; an empty URL for anything else, so a setting can never smuggle in a path,
// a user name or a second recipient.
QUrl httpsLink(std::string_view host, std::string_view path);
QUrl mailLink(std::string_view mailbox);

}  // namespace pelmora::platform
