#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/EditorModel.h"
#include "look/MyLooks.h"
#include "platform/desktop/AnalyticsClient.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"
#include "render/SyntheticImages.h"

namespace pelmora::testing {

using namespace std::chrono_literals;

// A preview renderer that records each call and answers with a fresh small image, or with
// nothing while `fails` is set.
struct FakePreviewRenderer {
    struct Call {
        BeautifySettings settings;
        double scale = 0;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::atomic<bool> fails = false;

    EditorModel::PreviewRenderer function() {
        return [this](const platform::Image&, const BeautifySettings& settings,
                      double scale) -> std::optional<platform::Image> {
            std::lock_guard lock(mutex);
            calls.push_back({settings, scale});
            if (fails) return std::nullopt;
            return solidImage(4, 3, {10, 20, 30, 255});
        };
    }
};

// An editor model on manual time and manual jobs, with defaults in memory. Renders wait in
// `runner` until the test runs them; look thumbnails go to a runner of their own that never
// runs, so they stay out of the way.
class EditorModelTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    platform::ManualScheduler scheduler{clock};
    platform::ManualTaskRunner runner;
    platform::ManualTaskRunner thumbnailRunner;
    std::unique_ptr<platform::Defaults> standardDefaults = platform::Defaults::makeInMemory();
    std::unique_ptr<platform::Defaults> appDefaults = platform::Defaults::makeInMemory();
    std::unique_ptr<MyLooks> myLooks = std::make_unique<MyLooks>(*appDefaults);
    FakePreviewRenderer renderer;
    // Usage signals reach the recording client once a test calls analytics.startAnalytics();
    // sharing is on unless the test turns "analyticsEnabled" off.
    platform::RecordingAnalyticsClient analyticsClient;
    platform::BundleInfo bundle{{{std::string(platform::BundleInfo::analyticsAppIDKey), std::string("test")}}};
    platform::UsageAnalytics analytics{analyticsClient, *standardDefaults, bundle};
    std::unique_ptr<EditorModel> model;
    // The desktop's screenshot folder, where quick save writes when no folder was chosen.
    std::function<std::filesystem::path()> screenshotFolder = [] {
        return std::filesystem::path("/nonexistent/Screenshots");
    };

    EditorModel::Services services() {
        EditorModel::Services s;
        s.runner = &runner;
        s.thumbnailRunner = &thumbnailRunner;
        s.scheduler = &scheduler;
        s.clock = &clock;
        s.standardDefaults = standardDefaults.get();
        s.appDefaults = appDefaults.get();
        s.myLooks = myLooks.get();
        s.analytics = &analytics;
        s.render = renderer.function();
        s.thumbnailRender = [](const platform::Image&, const BeautifySettings&) { return std::nullopt; };
        s.screenshotFolder = [this] { return screenshotFolder(); };
        return s;
    }

    void makeModel() { model = std::make_unique<EditorModel>(services()); }

    void SetUp() override { makeModel(); }

    // A shot on stage and every render it started finished, so each test starts idle.
    platform::Image loadShot(int width = 640, int height = 400) {
        const auto shot = solidImage(width, height, {200, 210, 220, 255});
        model->loadShot(shot, shot, true);
        finishAllRenders();
        return shot;
    }

    void finishAllRenders() {
        scheduler.advance(1s);
        runner.runAll();
    }

    // Runs the oldest waiting render in the background and then delivers what finished.
    void finishOneRender() {
        runner.runDetached();
        runner.runMain();
    }

    // One slider-like change of the padding.
    void slide(double padding) {
        auto settings = model->settings();
        settings.padding = padding;
        model->setSettings(settings);
        model->scheduleRender(true, false);
    }
};

}  // namespace pelmora::testing
