#pragma once

#include <string>

#include "platform/desktop/CrashReporterClient.h"

namespace pelmora {

namespace platform { class BundleInfo; }

// The reporter's three options: the project key, the release name
// "<display name>@<version>+<build>" and the environment ("local" unless the build names one).
platform::CrashReporterClient::Options crashReporterOptions(const std::string& projectKey,
                                                            const platform::BundleInfo& bundle);

// Starts the reporter when the build carries a project key; without one nothing starts and
// nothing is shown. Main thread, once at start-up.
void startCrashReporter(platform::CrashReporterClient& reporter, const platform::BundleInfo& bundle);

}  // namespace pelmora
