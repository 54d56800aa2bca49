/*
 * Builds the crash reporter's options from the bundle's info values, and starts the reporter only
 * when a project key is present.
 */
#include "app/CrashReporterStart.h"

#include "platform/desktop/BundleInfo.h"

namespace pelmora {

platform::CrashReporterClient::Options crashReporterOptions(const std::string& projectKey,
                                                            const platform::BundleInfo& bundle) {
    using platform::BundleInfo;
    return {
        .projectKey = projectKey,
        .releaseName = platform::appDisplayName(bundle) + "@" + platform::appVersion(bundle) + "+" +
                       platform::appBuildNumber(bundle),
        .environment = platform::infoPlistString(BundleInfo::crashReporterEnvironmentKey, bundle).value_or("local"),
    };
}

void startCrashReporter(platform::CrashReporterClient& reporter, const platform::BundleInfo& bundle) {
    const auto key = platform::infoPlistString(platform::BundleInfo::crashReporterKeyKey, bundle);
    if (!key) return;
    reporter.start(crashReporterOptions(*key, bundle));
}

}  // namespace pelmora
