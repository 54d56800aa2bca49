#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelmora::platform {

// The usage-analytics client, used through these four operations only. It does its own
// work on its own threads; callers are on the main thread and get no results.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void configure(const std::string& appIdentifier) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void send(const std::string& signalName, const std::map<std::string, std::string>& parameters) = 0;

    // The application's client. There is no analytics service behind it: it keeps and sends
    // nothing, and it is never started while no application identifier is compiled in.
    static AnalyticsClient& standard();
};

// A client for tests: it records every call, in order.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    struct Call {
        enum class Kind { configure, start, stop, send };
        Kind kind;
        std::string text;  // the identifier of configure, the signal name of send
        std::map<std::string, std::string> parameters;
        bool operator==(const Call&) const = default;
    };

    void configure(const std::string& appIdentifier) override;
    void start() override;
    void stop() override;
    void send(const std::string& signalName, const std::map<std::string, std::string>& parameters) override;

    const std::vector<Call>& calls() const { return calls_; }
    // The sends alone, as signal names.
    std::vector<std::string> sentNames() const;
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace pelmora::platform
