/*
 * Returns one static reporter whose start ignores its options, so starting it has no effect.
 */
#include "platform/desktop/CrashReporterClient.h"

namespace pelmora::platform {
namespace {

class InactiveCrashReporterClient final : public CrashReporterClient {
public:
    void start(const Options&) override {}
};

}  // namespace

CrashReporterClient& CrashReporterClient::standard() {
    static InactiveCrashReporterClient client;
    return client;
}

}  // namespace pelmora::platform
