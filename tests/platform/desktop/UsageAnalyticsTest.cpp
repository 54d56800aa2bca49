/*
 * Tests UsageAnalytics against a RecordingAnalyticsClient, an in-memory Defaults and a BundleInfo
 * built from a map, checking the exact sequence of client calls. The client is configured with the
 * bundle's app identifier and started once, only when sharing is enabled in the store and the
 * identifier is not blank. restartAnalytics applies a changed setting, stopping or configuring and
 * starting again. send drops a signal unless the client is running and the stored setting is still
 * on. reportUpdateInstalled compares the stored last-run version with the bundle's and always
 * stores the current one.
 */
#include <gtest/gtest.h>

#include "platform/desktop/AnalyticsClient.h"
#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/store/Defaults.h"

namespace pelmora::platform {
namespace {

using Call = RecordingAnalyticsClient::Call;
using Kind = Call::Kind;

// The client, store and bundle are declared before analytics, so they are built first and the
// constructor receives objects that already exist.
class UsageAnalyticsTest : public ::testing::Test {
protected:
    // Only the short version and the analytics app ID key are set, which is all these tests need
    // from a bundle.
    static BundleInfo bundle(std::string version, std::string appID = "app-123") {
        return BundleInfo({{"CFBundleShortVersionString", std::move(version)},
                           {std::string(BundleInfo::analyticsAppIDKey), std::move(appID)}});
    }

    RecordingAnalyticsClient client;
    std::unique_ptr<Defaults> defaults = Defaults::makeInMemory();
    BundleInfo info = bundle("2.0");
    UsageAnalytics analytics{client, *defaults, info};
};

TEST(AnalyticsSignal, NamesAndParametersFollowTheVocabulary) {
    EXPECT_EQ(AnalyticsSignal::appLaunch().name(), "app_launch");
    EXPECT_TRUE(AnalyticsSignal::appLaunch().parameters().empty());
    EXPECT_EQ(AnalyticsSignal::coreAction("copied").name(), "core_action");
    EXPECT_EQ(AnalyticsSignal::coreAction("copied").parameters(),
              (std::map<std::string, std::string>{{"action", "copied"}}));
    const auto update = AnalyticsSignal::updateInstalled("1.0", "2.0");
    EXPECT_EQ(update.name(), "update_installed");
    EXPECT_EQ(update.parameters(),
              (std::map<std::string, std::string>{{"from_version", "1.0"}, {"to_version", "2.0"}}));
}

// Absent or a string like "no" both count as on; only the boolean false turns sharing off.
TEST_F(UsageAnalyticsTest, SharingIsOnWhenAbsentAndForAnyValueThatIsNotABoolean) {
    EXPECT_TRUE(analytics.analyticsEnabled());
    defaults->set(UsageAnalytics::enabledKey, std::string("no"));
    EXPECT_TRUE(analytics.analyticsEnabled());
    defaults->set(UsageAnalytics::enabledKey, false);
    EXPECT_FALSE(analytics.analyticsEnabled());
}

// The second start adds no calls: a single configure with "app-123", then a single start.
TEST_F(UsageAnalyticsTest, StartConfiguresWithTheIdentifierAndStartsOnce) {
    analytics.startAnalytics();
    analytics.startAnalytics();
    EXPECT_TRUE(analytics.analyticsStarted());
    EXPECT_EQ(client.calls(), (std::vector<Call>{{Kind::configure, "app-123", {}}, {Kind::start, {}, {}}}));
}

// An identifier of only spaces counts as none, so neither start nor send reaches the client.
TEST_F(UsageAnalyticsTest, WithoutAnIdentifierTheClientNeverStartsAndEverySignalIsDropped) {
    const BundleInfo blank = bundle("2.0", "   ");
    UsageAnalytics withoutID(client, *defaults, blank);
    withoutID.startAnalytics();
    withoutID.send(AnalyticsSignal::appLaunch());
    EXPECT_FALSE(withoutID.analyticsStarted());
    EXPECT_TRUE(client.calls().empty());
}

// Skipped when the build's plist carries an identifier, since then the standard client could
// start.
TEST_F(UsageAnalyticsTest, TheDefaultClientIsNeverStartedInThisBuild) {
    if (infoPlistString(BundleInfo::analyticsAppIDKey)) GTEST_SKIP() << "this build carries an identifier";
    UsageAnalytics standard(AnalyticsClient::standard(), *defaults, BundleInfo::main());
    standard.startAnalytics();
    EXPECT_FALSE(standard.analyticsStarted());
}

TEST_F(UsageAnalyticsTest, SwitchedOffStartDoesNothing) {
    defaults->set(UsageAnalytics::enabledKey, false);
    analytics.startAnalytics();
    EXPECT_FALSE(analytics.analyticsStarted());
    EXPECT_TRUE(client.calls().empty());
}

// client.clear drops the first start's calls, so the expected list holds only the restarts.
// Turning sharing back on configures and starts again without sending app_launch.
TEST_F(UsageAnalyticsTest, TurningSharingOffStopsAtOnceAndOnAgainStartsWithoutAppLaunch) {
    analytics.startAnalytics();
    client.clear();
    defaults->set(UsageAnalytics::enabledKey, false);
    analytics.restartAnalytics();
    EXPECT_FALSE(analytics.analyticsStarted());
    defaults->set(UsageAnalytics::enabledKey, true);
    analytics.restartAnalytics();
    EXPECT_TRUE(analytics.analyticsStarted());
    EXPECT_EQ(client.calls(), (std::vector<Call>{{Kind::stop, {}, {}},
                                                 {Kind::configure, "app-123", {}},
                                                 {Kind::start, {}, {}}}));
}

// Of the three sends, only "exported" goes out: the first precedes start, and the third follows
// the store switching off even though the client still runs.
TEST_F(UsageAnalyticsTest, SendingFollowsTheRuleAtTheMomentOfSending) {
    analytics.send(AnalyticsSignal::coreAction("copied"));  // not started
    analytics.startAnalytics();
    analytics.send(AnalyticsSignal::coreAction("exported"));
    // Switched off in the store while nothing applied it: the client still runs.
    defaults->set(UsageAnalytics::enabledKey, false);
    analytics.send(AnalyticsSignal::coreAction("tilt_used"));
    EXPECT_TRUE(analytics.analyticsStarted());
    EXPECT_EQ(client.sentNames(), std::vector<std::string>{"core_action"});
    EXPECT_EQ(client.calls().back().parameters.at("action"), "exported");
}

// With no stored version, the current "2.0" is written and nothing is sent.
TEST_F(UsageAnalyticsTest, FirstLaunchStoresTheVersionAndReportsNothing) {
    analytics.startAnalytics();
    analytics.reportUpdateInstalled();
    EXPECT_EQ(defaults->string(UsageAnalytics::lastRunVersionKey), "2.0");
    EXPECT_TRUE(client.sentNames().empty());
}

TEST_F(UsageAnalyticsTest, SameVersionReportsNothing) {
    defaults->set(UsageAnalytics::lastRunVersionKey, std::string("2.0"));
    analytics.startAnalytics();
    analytics.reportUpdateInstalled();
    EXPECT_TRUE(client.sentNames().empty());
}

// Any difference counts, so going from 3.1 to 2.0 is reported with both versions.
TEST_F(UsageAnalyticsTest, ChangedVersionIsReportedWithBothVersionsEvenWhenLower) {
    defaults->set(UsageAnalytics::lastRunVersionKey, std::string("3.1"));
    analytics.startAnalytics();
    analytics.reportUpdateInstalled();
    ASSERT_EQ(client.sentNames(), std::vector<std::string>{"update_installed"});
    EXPECT_EQ(client.calls().back().parameters,
              (std::map<std::string, std::string>{{"from_version", "3.1"}, {"to_version", "2.0"}}));
}

// The version is stored even while sharing is off, so turning sharing on later finds no change to
// report.
TEST_F(UsageAnalyticsTest, UpdateWithSharingOffStoresTheNewVersionSoItIsNeverReportedLater) {
    defaults->set(UsageAnalytics::lastRunVersionKey, std::string("1.0"));
    defaults->set(UsageAnalytics::enabledKey, false);
    analytics.startAnalytics();
    analytics.reportUpdateInstalled();
    EXPECT_EQ(defaults->string(UsageAnalytics::lastRunVersionKey), "2.0");
    defaults->set(UsageAnalytics::enabledKey, true);
    analytics.restartAnalytics();
    analytics.reportUpdateInstalled();
    EXPECT_TRUE(client.sentNames().empty());
}

// A stored integer is not read as a version, so this run behaves like a first launch and
// overwrites it.
TEST_F(UsageAnalyticsTest, PreviousVersionThatIsNotTextCountsAsFirstLaunch) {
    defaults->set(UsageAnalytics::lastRunVersionKey, std::int64_t(1));
    analytics.startAnalytics();
    analytics.reportUpdateInstalled();
    EXPECT_TRUE(client.sentNames().empty());
    EXPECT_EQ(defaults->string(UsageAnalytics::lastRunVersionKey), "2.0");
}

// substitute swaps the services of the shared instance and leaves it stopped, so it must be
// started again.
TEST_F(UsageAnalyticsTest, SharedInstanceTakesSubstitutedServicesAndStartsAfresh) {
    UsageAnalytics& shared = UsageAnalytics::shared();
    shared.substitute(client, *defaults, info);
    shared.startAnalytics();
    shared.send(AnalyticsSignal::appLaunch());
    EXPECT_EQ(client.sentNames(), std::vector<std::string>{"app_launch"});
    RecordingAnalyticsClient other;
    shared.substitute(other, *defaults, info);
    EXPECT_FALSE(shared.analyticsStarted());
    // Restores the standard services so later tests find the shared instance as the program sets
    // it up.
    shared.substitute(AnalyticsClient::standard(), Defaults::standard(), BundleInfo::main());
}

}  // namespace
}  // namespace pelmora::platform
