#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "support/ImageHeaders.h"
#include "support/Patience.h"
#include "watch/WatchCoordinator.h"

namespace pelmora::testing {

// A ceiling only: under the sanitizers on a busy machine the watcher thread can take long.
constexpr int eventTimeoutMs = pelmora::testing::patientWaitMs;

// The coordinator over a real editor model on manual jobs and manual time, watching a
// temporary folder of its own once started.
class WatchCoordinatorTest : public OutputServicesTest {
protected:
    QTemporaryDir watched;
    std::filesystem::path folder = watched.path().toStdString();
    std::optional<std::string> destination;
    int editorShown = 0;
    std::unique_ptr<WatchCoordinator> coordinator;

    void SetUp() override {
        OutputServicesTest::SetUp();
        WatchCoordinator::Services s;
        s.standardDefaults = standardDefaults.get();
        s.runner = &runner;
        s.scheduler = &scheduler;
        s.model = [this]() -> EditorModel& { return *model; };
        s.showEditor = [this] { ++editorShown; };
        s.screenshotFolder = [this] { return folder; };
        s.captureDestination = [this] { return destination; };
        s.watcherTiming = {[] { return std::chrono::system_clock::now(); },
                           [](std::chrono::milliseconds) { return true; }};
        coordinator = std::make_unique<WatchCoordinator>(std::move(s));
    }

    void TearDown() override { coordinator.reset(); }

    // Runs whatever jobs arrive until `done` holds or the time-out passes.
    bool deliverUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                runner.runAll();
                return done();
            },
            eventTimeoutMs);
    }

    // A screenshot as the desktop's tool names it, written and closed in one go.
    std::filesystem::path screenshot(const std::filesystem::path& in, const std::string& time, int width = 64,
                                     int height = 40) {
        return writeFile(in / ("Screenshot from 2026-12-14 " + time + ".png"), pngOf(width, height));
    }

    bool onStage(const std::string& name) {
        return deliverUntil([&] { return model->sourceName() == name; });
    }

    // Waits for the current watcher's ready report, the first thing it hands over.
    void waitForReady() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return runner.waitingMain() >= 1; }, eventTimeoutMs));
        runner.runAll();
    }

    void startWatching() {
        coordinator->start();
        waitForReady();
    }
};

}  // namespace pelmora::testing
