/*
 * Sets up a fixture for settings-pane tests in which every collaborator is a fake: a manual clock,
 * scheduler and task runner, in-memory defaults, and a temporary home whose screenshot folder
 * SetUp creates. SetUp turns animations off and builds the WatchCoordinator from those fakes, and
 * TearDown destroys it before turning animations back on. The two service builders give the panes
 * references to fixture members, plus callbacks that only count analytics restarts and feedback
 * requests. Any view built from them must therefore be destroyed before TearDown runs.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/LaunchAtLogin.h"
#include "app/LoginItemTestSupport.h"
#include "app/settings/AboutSettingsView.h"
#include "app/settings/GeneralSettingsView.h"
#include "watch/WatchCoordinator.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Motion.h"

namespace pelmora::testing {


// The settings panes over in-memory defaults, a watch coordinator on a temporary folder,
// a scripted login item and a recording workspace; no animations.
class SettingsPaneTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    // The scheduler reads this clock, so it must be declared after the clock for member
    // initialisation to find it built.
    platform::ManualScheduler scheduler{clock};
    platform::ManualTaskRunner runner;
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    QTemporaryDir home;
    // Derived from the temporary home, so it is declared after `home`. For a home at /tmp/x it is
    // /tmp/x/Pictures/Screenshots.
    std::filesystem::path folder = std::filesystem::path(home.path().toStdString()) / "Pictures" / "Screenshots";
    // Empty unless a test sets it. The coordinator reads it through a lambda each time, so a value
    // set after SetUp still reaches it.
    std::optional<std::string> destination;
    ScriptedLoginItem loginItem;
    std::unique_ptr<LaunchAtLogin> launchAtLogin;
    std::unique_ptr<WatchCoordinator> watch;
    platform::RecordingWorkspace workspace;
    int analyticsRestarts = 0;
    int feedbackRequests = 0;

    void SetUp() override {
        platform::Motion::setAnimationsOff(true);
        std::filesystem::create_directories(folder);
        WatchCoordinator::Services s;
        s.standardDefaults = defaults.get();
        s.runner = &runner;
        s.scheduler = &scheduler;
        s.screenshotFolder = [this] { return folder; };
        s.captureDestination = [this] { return destination; };
        // The wait callback ignores its duration and returns true at once, so a watcher never
        // actually sleeps in these tests.
        s.watcherTiming = {[] { return std::chrono::system_clock::now(); },
                           [](std::chrono::milliseconds) { return true; }};
        watch = std::make_unique<WatchCoordinator>(std::move(s));
    }

    void TearDown() override {
        // Reset here, while the defaults, runner and scheduler it points at are still alive.
        watch.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // Made when first asked, so a test can set the login item up before.
    LaunchAtLogin& login() {
        // Built once and kept, so every later call returns the same object.
        if (!launchAtLogin) launchAtLogin = std::make_unique<LaunchAtLogin>(loginItem);
        return *launchAtLogin;
    }

    GeneralSettingsView::Services generalServices() {
        // The counting lambda stands in for the analytics restart.
        return {*watch, login(), *defaults, workspace, [this] { ++analyticsRestarts; },
                home.path().toStdString(), QUrl()};
    }

    AboutSettingsView::Services aboutServices(const platform::BundleInfo& bundle) {
        return {bundle,
                workspace,
                QUrl("https://example.org/pelmora"),
                QUrl("https://example.org/pelmora/privacy"),
                QUrl("mailto:help@example.org"),
                [this] { ++feedbackRequests; }};
    }

    // Delivers the store's change announcements.
    static void deliver() { QCoreApplication::processEvents(); }
};

}  // namespace pelmora::testing
