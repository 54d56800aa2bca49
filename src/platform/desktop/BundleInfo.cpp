/*
 * Builds this build's information dictionary once from compiled-in values and reads texts from it,
 * falling back to fixed defaults when a key is missing or holds a number or a flag. The service
 * links are made from host settings through two validators that return an empty URL on anything
 * unexpected. Each link is computed once, on first use, and then kept.
 */
#include "platform/desktop/BundleInfo.h"

#include <QRegularExpression>
#include <QUrl>

#include "platform/desktop/BundleValues.h"

namespace pelmora::platform {
namespace {

// Only the string alternative counts: a key holding an integer or a bool reads as absent, so the
// callers' fallbacks apply.
std::optional<std::string> textUnder(const BundleInfo& info, std::string_view key) {
    const BundleInfo::Value* value = info.value(key);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    return std::nullopt;
}

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

const BundleInfo& BundleInfo::main() {
    // Built on the first call. The name is fixed, while the other values come from build settings
    // and may be empty.
    static const BundleInfo info({
        {std::string(displayNameKey), std::string(bundle_values::displayName)},
        {std::string(nameKey), std::string("Pelmora")},
        {std::string(shortVersionKey), std::string(bundle_values::version)},
        {std::string(versionKey), std::string(bundle_values::buildNumber)},
        {std::string(analyticsAppIDKey), std::string(bundle_values::analyticsAppID)},
        {std::string(crashReporterKeyKey), std::string(bundle_values::crashReporterKey)},
        {std::string(crashReporterEnvironmentKey), std::string(bundle_values::crashReporterEnvironment)},
    });
    return info;
}

const BundleInfo::Value* BundleInfo::value(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

std::string appDisplayName(const BundleInfo& info) {
    if (auto name = textUnder(info, BundleInfo::displayNameKey)) return *name;
    if (auto name = textUnder(info, BundleInfo::nameKey)) return *name;
    return "App";
}

std::string appVersion(const BundleInfo& info) {
    return textUnder(info, BundleInfo::shortVersionKey).value_or("0.0.0");
}

std::string appBuildNumber(const BundleInfo& info) {
    return textUnder(info, BundleInfo::versionKey).value_or("0");
}

std::optional<std::string> infoPlistString(std::string_view key, const BundleInfo& info) {
    auto text = textUnder(info, key);
    if (!text) return std::nullopt;
    // Trimmed as Unicode text: a value pasted into a build setting can carry a no-break
    // space or a line separator as easily as an ASCII one.
    const QString trimmed = qs(*text).trimmed();
    // A value of only white space, such as "  ", trims to nothing and reads as unset.
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

QUrl httpsLink(std::string_view host, std::string_view path) {
    static const QRegularExpression hostPattern(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$"));
    if (!hostPattern.match(qs(host)).hasMatch() || !path.starts_with('/')) return {};
    QUrl url(QStringLiteral("https://") + qs(host) + qs(path), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl mailLink(std::string_view mailbox) {
    static const QRegularExpression mailboxPattern(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    // The domain needs at least one dot, so a bare "user@localhost" is rejected.
    if (!mailboxPattern.match(qs(mailbox)).hasMatch()) return {};
    QUrl url(QStringLiteral("mailto:") + qs(mailbox), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

const QUrl& websiteURL() {
    static const QUrl url = httpsLink(bundle_values::webHost, "/pelmora");
    return url;
}

const QUrl& privacyPolicyURL() {
    static const QUrl url = httpsLink(bundle_values::webHost, "/pelmora/privacy");
    return url;
}

const QUrl& supportMailURL() {
    static const QUrl url = mailLink(bundle_values::supportMailbox);
    return url;
}

const QUrl& apiBaseURL() {
    static const QUrl url = httpsLink(bundle_values::apiHost, "/korvane");
    return url;
}

const QUrl& privacySettingsURL() {
    static const QUrl url;
    return url;
}

}  // namespace pelmora::platform
