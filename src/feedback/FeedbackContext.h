#pragma once

#include <QString>

namespace pelmora {

namespace platform {
class BundleInfo;
}

// The facts about this build and system that travel with every message. Cheap; any thread.
struct FeedbackContext {
    QString appVersion;    // "1.4 (27)"
    // The system's version as major.minor, with .patch only above 0. The member keeps the
    // server's name for it.
    QString macOSVersion;
    // The system's name as the user knows it ("Debian GNU/Linux 12 (bookworm)").
    QString systemName;

    bool operator==(const FeedbackContext&) const = default;

    static FeedbackContext current();
    // "<short version> (<build number>)" from the given information dictionary, with the
    // bundle lookups' fallbacks "0.0.0" and "0" for a missing or non-text entry.
    static QString appVersionText(const platform::BundleInfo& info);
    // The build line under the form: "Pelmora 1.4 (27) · Debian GNU/Linux 12 (bookworm)".
    QString sentWithLine() const;

    static QString versionText(int major, int minor, int patch);
    // The numbers at the start of a version text such as "12", "24.04" or "6.1.0-13-amd64";
    // none readable gives "0.0".
    static QString versionText(const QString& version);
};

}  // namespace pelmora
