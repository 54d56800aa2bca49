#pragma once

#include <string>
#include <vector>

namespace pelmora::platform {

// The crash reporter, used through one operation: start it once with its three options.
// It would do its own work on its own threads; callers are on the main thread.
class CrashReporterClient {
public:
    struct Options {
        std::string projectKey;
        std::string releaseName;
        std::string environment;
        bool operator==(const Options&) const = default;
    };

    virtual ~CrashReporterClient() = default;
    virtual void start(const Options& options) = 0;

    // The application's reporter. No reporting service is linked in: starting it keeps and
    // sends nothing, and it is never started while no project key is compiled in.
    static CrashReporterClient& standard();
};

// A reporter for tests: it records each start.
class RecordingCrashReporterClient : public CrashReporterClient {
public:
    void start(const Options& options) override { starts_.push_back(options); }
    const std::vector<Options>& starts() const { return starts_; }

private:
    std::vector<Options> starts_;
};

}  // namespace pelmora::platform
