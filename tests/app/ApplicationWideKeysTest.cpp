/*
 * Builds the editor, settings, feedback and menu-bar windows together over test doubles, with
 * ApplicationKeys installed as an application-wide event filter. It then presses Ctrl+Comma and
 * Ctrl+Q in each window and expects each command to be recorded exactly once. The menu bar's own
 * settings, feedback and quit actions record under the same names as the keys. Because of that, a
 * key handled both by a window and by the filter counts twice and fails the test.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LaunchAtLogin.h"
#include "app/LoginItemTestSupport.h"
#include "app/MenuBarExtra.h"
#include "app/settings/SettingsView.h"
#include "editor/model/OutputServicesTestSupport.h"
#include "editor/window/EditorWindowController.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackWindowController.h"
#include "watch/WatchCoordinator.h"
#include "platform/ui/Motion.h"
#include "support/Patience.h"

namespace pelmora::testing {
namespace {

// The application's four kinds of window, each real, over the editor model's doubles, with
// the application's keys installed; the commands the keys reach are recorded.
class ApplicationWideKeysTest : public OutputServicesTest {
protected:
    // Given to the coordinator and to the settings view as the screenshot folder, and removed
    // along with the fixture.
    QTemporaryDir watched;
    // Built over the test's store, runner and scheduler. start is never called here.
    std::unique_ptr<WatchCoordinator> watch;
    ScriptedLoginItem loginItem;
    std::unique_ptr<LaunchAtLogin> login;
    std::unique_ptr<EditorWindowController> editor;
    std::unique_ptr<SettingsView> settings;
    std::unique_ptr<FeedbackWindowController> feedback;
    std::unique_ptr<MenuBarExtra> menuBar;
    std::vector<std::string> calls;
    std::unique_ptr<ApplicationKeys> keys;

    // The name is captured by value, so each returned command records its own name.
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }

    void SetUp() override {
        OutputServicesTest::SetUp();
        // Switched back on at the end of TearDown.
        platform::Motion::setAnimationsOff(true);
        WatchCoordinator::Services w;
        w.standardDefaults = standardDefaults.get();
        w.runner = &runner;
        w.scheduler = &scheduler;
        w.model = [this]() -> EditorModel& { return *model; };
        w.showEditor = [] {};
        w.screenshotFolder = [this] { return std::filesystem::path(watched.path().toStdString()); };
        // An empty optional, so the coordinator sees no non-file destination.
        w.captureDestination = [] { return std::optional<std::string>(); };
        watch = std::make_unique<WatchCoordinator>(std::move(w));
        login = std::make_unique<LaunchAtLogin>(loginItem);

        EditorWindowController::Services e;
        e.model = services();
        e.model.pasteboard = &pasteboard;
        e.model.alerts = &alerts;
        e.model.fileDialogs = &fileDialogs;
        e.model.workspace = &workspace;
        e.runner = &runner;
        e.pasteboard = &pasteboard;
        // The editor window gets a bare widget in place of its bar.
        e.makeBar = [](EditorModel&, QWidget* parent) { return new QWidget(parent); };
        editor = std::make_unique<EditorWindowController>(e);
        // Replaced with a no-op for the test.
        editor->lockCursor = [](bool) {};
        editor->show();

        // The settings view shares the coordinator, login item and store with the rest of the
        // fixture. Its feedback action records "feedback".
        settings = std::make_unique<SettingsView>(
            GeneralSettingsView::Services{*watch, *login, *standardDefaults, workspace, [] {},
                                          watched.path().toStdString(), QUrl()},
            AboutSettingsView::Services{bundle, workspace, QUrl(), QUrl(), QUrl(), record("feedback")});
        settings->present();

        // Built with a default FeedbackClient and a fixed context.
        feedback = std::make_unique<FeedbackWindowController>(std::make_unique<FeedbackDraft>(
            FeedbackDraft::Services{&runner, &scheduler, standardDefaults.get(), &fileDialogs, FeedbackClient{},
                                    [] { return FeedbackContext{"1.0 (1)", "12.0", "Debian"}; }}));
        feedback->show();

        // Only settings, feedback and quit record here; the other actions are left empty.
        menuBar = std::make_unique<MenuBarExtra>(*watch,
                                                 MenuBarContentView::Actions{
                                                     .dismiss = {},
                                                     .showEditor = {},
                                                     .openSettings = record("settings"),
                                                     .activate = {},
                                                     .showFeedback = record("feedback"),
                                                     .quit = record("quit"),
                                                 },
                                                 false);
        menuBar->show();

        keys = std::make_unique<ApplicationKeys>(
            ApplicationKeys::Commands{.quit = record("quit"), .openSettings = record("settings")});
        // Installed on qApp so it sees key events for every window.
        qApp->installEventFilter(keys.get());
    }

    void TearDown() override {
        // The filter is removed first, so no event reaches it during the teardown that follows.
        qApp->removeEventFilter(keys.get());
        menuBar.reset();
        feedback.reset();
        settings.reset();
        editor.reset();
        // Reset after the windows, since the settings view and the menu bar were given references
        // to it.
        watch.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // Makes `window` the active one and presses the key in it as the window system would.
    void press(QWidget* window, Qt::Key key) {
        window->show();   // the menu-bar window's Settings row closes it
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // A failed ASSERT here only leaves press. The count check in the test then fails as well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, pelmora::testing::patientWaitMs));
        QTest::keyClick(window->windowHandle(), key, Qt::ControlModifier);
        // Commands handed off as tasks, as the quit key is in AppDelegateTest, run here before the
        // calls are counted.
        QCoreApplication::processEvents();
    }
};

TEST_F(ApplicationWideKeysTest, SettingsAndQuitKeysWorkFromEveryWindow) {
    const std::pair<const char*, QWidget*> windows[] = {
        {"editor", editor->window()},
        {"settings", settings.get()},
        {"feedback", feedback->window()},
        {"menu bar", menuBar->window()},
    };
    const std::pair<Qt::Key, const char*> commands[] = {{Qt::Key_Comma, "settings"}, {Qt::Key_Q, "quit"}};
    for (const auto& [name, window] : windows) {
        ASSERT_NE(window, nullptr) << name;
        for (const auto& [key, command] : commands) {
            // Cleared before each press, so the count of 1 is per window and key. It catches a key
            // that was missed as well as one handled twice.
            calls.clear();
            press(window, key);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), command), 1) << command << " from the " << name;
        }
    }
}

}  // namespace
}  // namespace pelmora::testing
