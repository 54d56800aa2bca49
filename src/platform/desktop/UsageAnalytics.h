#pragma once

namespace pelmora::platform {

class AnalyticsClient;
class AnalyticsSignal;
class BundleInfo;
class Defaults;

// The usage-sharing switch and the one analytics client's start, stop and sends.
// Main thread only. The switch is the Boolean "analyticsEnabled" of the standard store (on
// when absent or not a Boolean); "analyticsLastRunVersion" holds the previous launch's
// version. Every signal in every subsystem goes through `send`, which drops it unless the
// client runs and the switch is on at that moment.
class UsageAnalytics {
public:
    static constexpr const char* enabledKey = "analyticsEnabled";
    static constexpr const char* lastRunVersionKey = "analyticsLastRunVersion";

    UsageAnalytics(AnalyticsClient& client, Defaults& defaults, const BundleInfo& bundle);

    // Over the standard client, the standard store and this build's information.
    static UsageAnalytics& shared();
    // Points the shared instance at other services (tests): the client counts as not
    // started afterwards.
    void substitute(AnalyticsClient& client, Defaults& defaults, const BundleInfo& bundle);

    bool analyticsEnabled() const;
    // Whether the client was configured and started and not stopped since.
    bool analyticsStarted() const { return started_; }

    // Starts the client once, when sharing is on and an application identifier exists.
    void startAnalytics();
    // Applies the switch after it changed: stops a running client when off, starts it
    // when on (without "app_launch").
    void restartAnalytics();
    // Once per launch: stores this version and, when it differs from the previous launch's
    // and the rule allows, sends "update_installed".
    void reportUpdateInstalled();

    // The sending rule.
    void send(const AnalyticsSignal& signal);

private:
    AnalyticsClient* client_;
    Defaults* defaults_;
    const BundleInfo* bundle_;
    bool started_ = false;
};

}  // namespace pelmora::platform
