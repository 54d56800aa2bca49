/*
 * Gates one analytics client on the stored switch, through pointers to a client, a settings store
 * and the bundle information, plus a started flag. Nothing is delivered until startAnalytics has
 * configured and started the client. restartAnalytics applies a changed switch, and
 * reportUpdateInstalled compares and stores the version each launch.
 */
#include "platform/desktop/UsageAnalytics.h"

#include "platform/desktop/AnalyticsClient.h"
#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/store/Defaults.h"

namespace pelmora::platform {

UsageAnalytics::UsageAnalytics(AnalyticsClient& client, Defaults& defaults, const BundleInfo& bundle)
    : client_(&client), defaults_(&defaults), bundle_(&bundle) {}

UsageAnalytics& UsageAnalytics::shared() {
    // Built on the first call and shared afterwards, over the standard services.
    static UsageAnalytics analytics(AnalyticsClient::standard(), Defaults::standard(), BundleInfo::main());
    return analytics;
}

void UsageAnalytics::substitute(AnalyticsClient& client, Defaults& defaults, const BundleInfo& bundle) {
    client_ = &client;
    defaults_ = &defaults;
    bundle_ = &bundle;
    // Cleared so that the next startAnalytics configures and starts the new client.
    started_ = false;
}

// An absent value counts as on.
bool UsageAnalytics::analyticsEnabled() const { return defaults_->boolValue(enabledKey).value_or(true); }

void UsageAnalytics::startAnalytics() {
    // The started flag makes repeated calls do nothing.
    if (started_ || !analyticsEnabled()) return;
    const auto identifier = infoPlistString(BundleInfo::analyticsAppIDKey, *bundle_);
    // Without an identifier the flag stays false: sends are dropped and a later call tries again.
    if (!identifier) return;
    client_->configure(*identifier);
    client_->start();
    started_ = true;
}

void UsageAnalytics::restartAnalytics() {
    if (analyticsEnabled()) {
        startAnalytics();
    } else if (started_) {
        client_->stop();
        started_ = false;
    }
}

void UsageAnalytics::reportUpdateInstalled() {
    const std::string current = appVersion(*bundle_);
    const auto previous = defaults_->string(lastRunVersionKey);
    // The version is stored whether or not sharing is on, so the next launch compares against this
    // one. On a first launch nothing is stored yet and nothing is sent. A stored "1.2" with a
    // current "1.3" sends the update from "1.2" to "1.3".
    defaults_->set(lastRunVersionKey, current);
    if (previous && *previous != current) send(AnalyticsSignal::updateInstalled(*previous, current));
}

void UsageAnalytics::send(const AnalyticsSignal& signal) {
    // The switch is read again because it may have been turned off without restartAnalytics.
    if (!started_ || !analyticsEnabled()) return;
    client_->send(signal.name(), signal.parameters());
}

}  // namespace pelmora::platform
