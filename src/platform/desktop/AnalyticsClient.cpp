/*
 * Supplies the application's analytics client, which is inactive: its four operations do nothing.
 * Also supplies the recording client for tests, which appends each call to one list in call order,
 * so a test can compare the whole sequence or only the signal names sent.
 */
#include "platform/desktop/AnalyticsClient.h"

namespace pelmora::platform {
namespace {

class InactiveAnalyticsClient final : public AnalyticsClient {
public:
    void configure(const std::string&) override {}
    void start() override {}
    void stop() override {}
    void send(const std::string&, const std::map<std::string, std::string>&) override {}
};

}  // namespace

AnalyticsClient& AnalyticsClient::standard() {
    // A function-local static: it is made on the first call and is the same object on every later
    // call.
    static InactiveAnalyticsClient client;
    return client;
}

void RecordingAnalyticsClient::configure(const std::string& appIdentifier) {
    calls_.push_back({Call::Kind::configure, appIdentifier, {}});
}

void RecordingAnalyticsClient::start() { calls_.push_back({Call::Kind::start, {}, {}}); }

void RecordingAnalyticsClient::stop() { calls_.push_back({Call::Kind::stop, {}, {}}); }

void RecordingAnalyticsClient::send(const std::string& signalName,
                                    const std::map<std::string, std::string>& parameters) {
    calls_.push_back({Call::Kind::send, signalName, parameters});
}

std::vector<std::string> RecordingAnalyticsClient::sentNames() const {
    std::vector<std::string> names;
    for (const Call& call : calls_) {
        if (call.kind == Call::Kind::send) names.push_back(call.text);
    }
    return names;
}

}  // namespace pelmora::platform
