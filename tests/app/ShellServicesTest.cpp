/*
 * Tests LaunchAtLogin over a ScriptedLoginItem, startCrashReporter over a recording client with
 * BundleInfo built from entries, and UpdaterController over a scripted updater. LaunchAtLogin is
 * expected to report what the item actually did, to drop failures, and to signal only when its
 * value changes. The crash reporter starts once, and only with a non-blank key.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/CrashReporterStart.h"
#include "app/LaunchAtLogin.h"
#include "app/UpdaterController.h"
#include "app/LoginItemTestSupport.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/SoftwareUpdater.h"

namespace pelmora {
namespace {

using platform::BundleInfo;


// The second disable makes unregisterItem throw because nothing is registered, and a refused
// enable leaves the value false. Only the two real changes, on to off and off to on, emit the
// signal.
TEST(LaunchAtLogin, StartsFromTheLoginItemAndShowsWhatItDidNotWhatWasAsked) {
    testing::ScriptedLoginItem item;
    item.enabled = true;
    LaunchAtLogin login(item);
    EXPECT_TRUE(login.isEnabled());
    QSignalSpy changed(&login, &LaunchAtLogin::isEnabledChanged);

    login.setEnabled(false);
    EXPECT_FALSE(login.isEnabled());
    login.setEnabled(false);  // not registered: the failure is dropped
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(changed.count(), 1);

    item.refuses = true;
    login.setEnabled(true);
    EXPECT_FALSE(login.isEnabled());

    item.refuses = false;
    login.setEnabled(true);
    login.setEnabled(true);
    EXPECT_TRUE(login.isEnabled());
    EXPECT_EQ(changed.count(), 2);
}

// Enabling the item directly isn't seen: isEnabled stays false until setEnabled runs.
TEST(LaunchAtLogin, ReadsAChangeMadeElsewhereOnlyAtTheNextToggle) {
    testing::ScriptedLoginItem item;
    LaunchAtLogin login(item);
    item.enabled = true;
    EXPECT_FALSE(login.isEnabled());
    login.setEnabled(true);
    EXPECT_TRUE(login.isEnabled());
}

TEST(CrashReporterStart, StartsOnlyWithAProjectKeyAndFillsTheThreeOptions) {
    struct Case {
        std::map<std::string, BundleInfo::Value, std::less<>> entries;
        bool starts;
        platform::CrashReporterClient::Options options;
    };
    const std::string key(BundleInfo::crashReporterKeyKey);
    const std::string environment(BundleInfo::crashReporterEnvironmentKey);
    const Case cases[] = {
        {{{key, std::string("  abc123 ")}, {"CFBundleDisplayName", std::string("Pelmora")},
          {"CFBundleShortVersionString", std::string("1.4.2")}, {"CFBundleVersion", std::string("87")},
          {environment, std::string("production")}},
         true, {"abc123", "Pelmora@1.4.2+87", "production"}},
        {{{key, std::string("k")}}, true, {"k", "App@0.0.0+0", "local"}},
        {{{key, std::string("k")}, {environment, std::string("   ")}}, true, {"k", "App@0.0.0+0", "local"}},
        {{{key, std::string("   ")}}, false, {}},
        {{{key, std::int64_t{42}}}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        platform::RecordingCrashReporterClient reporter;
        startCrashReporter(reporter, BundleInfo(c.entries));
        ASSERT_EQ(reporter.starts().size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(reporter.starts().front(), c.options);
        }
    }
}

TEST(CrashReporterStart, TheApplicationsOwnBuildStartsNoReporter) {
    platform::RecordingCrashReporterClient reporter;
    // The running application's own BundleInfo::main() is expected to start nothing.
    startCrashReporter(reporter, BundleInfo::main());
    EXPECT_TRUE(reporter.starts().empty());
}

// The controller takes the updater's value at construction and then follows each change with one
// signal. controller.updater() reaches the same updater, which counts one check.
TEST(UpdaterController, TakesTheUpdatersValueAtOnceAndFollowsItsChanges) {
    platform::ScriptedSoftwareUpdater updater;
    updater.setCanCheckForUpdates(true);
    UpdaterController controller(updater);
    EXPECT_TRUE(controller.canCheckForUpdates());

    QSignalSpy changed(&controller, &UpdaterController::canCheckForUpdatesChanged);
    updater.setCanCheckForUpdates(false);
    EXPECT_FALSE(controller.canCheckForUpdates());
    updater.setCanCheckForUpdates(true);
    EXPECT_TRUE(controller.canCheckForUpdates());
    EXPECT_EQ(changed.count(), 2);

    controller.updater().checkForUpdates();
    EXPECT_EQ(updater.checks(), 1);
}

TEST(UpdaterController, TheSharedBridgeNeverOffersToCheck) {
    EXPECT_FALSE(UpdaterController::shared().canCheckForUpdates());
    // shared() returns the same instance on every call, and that instance never offers a check.
    EXPECT_EQ(&UpdaterController::shared(), &UpdaterController::shared());
}

}  // namespace
}  // namespace pelmora
