#include "app/AppDelegate.h"

#include <csignal>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

// The delegate over a real editor model with scripted alerts and manual jobs; every start-up
// step and the end of the application are recorded.
class AppDelegateTest : public testing::OutputServicesTest {
protected:
    std::vector<std::string> steps;
    int terminations = 0;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override {
        OutputServicesTest::SetUp();
        const auto step = [this](std::string name) { return [this, name] { steps.push_back(name); }; };
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{
            .registerDefaults = step("defaults"),
            .installClickAwayFocus = step("click-away"),
            .startCrashReporter = step("crash reporter"),
            .startAnalytics = step("analytics"),
            .sendAppLaunch = step("app_launch"),
            .reportUpdateInstalled = step("update installed"),
            .makeUpdater = step("updater"),
            .startWatching = step("watching"),
            .model = [this]() -> EditorModel& { return *model; },
            .terminate = [this] { ++terminations; },
        });
    }

    void TearDown() override { delegate.reset(); }

    // An export to a folder that does not exist: pending until the jobs run, then failed.
    void startFailingExport() {
        model->exportImage();
        exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});
        ASSERT_FALSE(model->background().outputs.empty());
    }
};

TEST_F(AppDelegateTest, StartUpRunsEveryStepOnceInItsOrder) {
    delegate->launch();
    delegate->launch();
    const std::vector<std::string> expected{"defaults",         "click-away", "crash reporter", "analytics",
                                            "app_launch",       "update installed", "updater", "watching"};
    EXPECT_EQ(steps, expected);
}

TEST_F(AppDelegateTest, TheApplicationsOwnStartUpRegistersTheToolTipDelay) {
    AppDelegate::Services::application().registerDefaults();
    EXPECT_EQ(platform::Defaults::standard().integer(AppDelegate::toolTipDelayKey), 400);
}

TEST_F(AppDelegateTest, QuittingWithNothingAtRiskEndsAtOnceWithoutAQuestion) {
    loadShot();
    EXPECT_EQ(delegate->shouldTerminate(), TerminateReply::now);
    delegate->requestQuit();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(AppDelegateTest, KeepingTheEditsCancelsTheQuit) {
    editedShot(160, 100);
    alerts.answer(3);   // Cancel
    delegate->requestQuit();
    EXPECT_EQ(terminations, 0);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::quitReason), std::string::npos);
    EXPECT_TRUE(model->isWorkAtRisk());
}

TEST_F(AppDelegateTest, DiscardingTheEditsQuitsAtOnce) {
    editedShot(160, 100);
    alerts.answer(2);   // Discard Changes
    EXPECT_EQ(delegate->shouldTerminate(), TerminateReply::now);
}

TEST_F(AppDelegateTest, AnOutputInFlightDefersTheQuitUntilItEndsEvenWhenItFails) {
    editedShot(160, 100);
    startFailingExport();
    alerts.answer(2);
    delegate->requestQuit();
    EXPECT_TRUE(delegate->isTerminationPending());
    EXPECT_EQ(terminations, 0);

    const auto asked = alerts.shown().size();
    delegate->requestQuit();   // already waiting: asks nothing more
    EXPECT_EQ(alerts.shown().size(), asked);

    runner.runAll();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(delegate->isTerminationPending());
    EXPECT_TRUE(model->background().outputs.empty());
}

// Ctrl+Q pressed over the question of a quit, a close or an opened file: the question up
// decides, and no other comes on top of it.
TEST_F(AppDelegateTest, QuitRequestsWhileAnUnsavedWorkQuestionIsUpAskNothingMore) {
    struct Case {
        const char* reason;
        std::size_t answer;
        int terminations;
    };
    // The quit that ends it all comes last; each question before it is a fresh one.
    const Case cases[] = {
        {EditorModel::openReason, 2, 0},    // Discard Changes: the file opens, nothing quits
        {EditorModel::closeReason, 3, 0},   // Cancel
        {EditorModel::quitReason, 3, 0},
        {EditorModel::quitReason, 2, 1},    // the quit that asked goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " answered " + std::to_string(c.answer));
        editedShot(160, 100);
        const auto asked = alerts.shown().size();
        alerts.answer(c.answer);
        alerts.whileShowing([this] {
            for (int press = 0; press < 3; ++press) delegate->requestQuit();
        });
        if (c.reason == std::string(EditorModel::quitReason)) delegate->requestQuit();
        else model->confirmDiscard(c.reason);
        EXPECT_EQ(alerts.shown().size(), asked + 1);
        EXPECT_EQ(terminations, c.terminations);
    }
}

TEST_F(AppDelegateTest, SigtermActsOnTheMainThreadNotInsideTheHandler) {
    delegate->handleTerminationSignals();
    loadShot();
    std::raise(SIGTERM);
    EXPECT_EQ(terminations, 0);   // nothing happens inside the handler
    EXPECT_TRUE(QTest::qWaitFor([this] { return terminations == 1; }, pelmora::testing::patientWaitMs));
}

TEST_F(AppDelegateTest, SigtermEndsTheApplicationWithoutAskingEvenWhileAQuestionIsOpen) {
    delegate->handleTerminationSignals();
    editedShot(160, 100);
    alerts.answer(3);   // Cancel, should anything ask
    // The signal comes while the unsaved-work question of an opened file waits for the user.
    alerts.whileShowing([this] {
        std::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([this] { return terminations == 1; }, pelmora::testing::patientWaitMs));
    });
    model->confirmDiscard(EditorModel::openReason);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(alerts.shown().size(), 1u);
}

TEST_F(AppDelegateTest, SigintOverUnsavedEditsWaitsOnlyForTheOutputInFlightAndAsksNothing) {
    delegate->handleTerminationSignals();
    editedShot(160, 100);
    startFailingExport();
    slide(model->settings().padding + 10);   // edited again after the export began
    ASSERT_TRUE(model->isWorkAtRisk());
    std::raise(SIGINT);
    EXPECT_TRUE(QTest::qWaitFor([this] { return delegate->isTerminationPending(); }, pelmora::testing::patientWaitMs));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(alerts.shown().empty());
    runner.runAll();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(alerts.shown().empty());
}

// A window that records its close and may refuse it.
class ClosingWindow : public QWidget {
public:
    int closes = 0;
    bool refuses = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        refuses ? event->ignore() : event->accept();
    }
};

TEST(ApplicationKeys, CtrlWClosesTheActiveWindowThroughItsOwnCloseChecks) {
    int quits = 0;
    ApplicationKeys keys({.quit = [&quits] { ++quits; }, .openSettings = {}});
    qApp->installEventFilter(&keys);
    ClosingWindow window;
    window.refuses = true;
    ClosingWindow other;
    other.show();
    window.show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&window);

    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 1);
    EXPECT_TRUE(window.isVisible());   // its close check said no
    EXPECT_EQ(other.closes, 0);

    window.refuses = false;
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(quits, 0);

    QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 0);   // asked from a task
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
    qApp->removeEventFilter(&keys);
}

TEST(ApplicationTermination, EndsTheEventLoopWithoutAskingTheWindowsAgain) {
    // The quit question was asked once already; a window's own close check must not ask
    // again, nor be able to hold the quit back.
    ClosingWindow window;
    window.refuses = true;
    window.show();
    QTimer::singleShot(0, [] { AppDelegate::Services::application().terminate(); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(pelmora::testing::patientWaitMs);
    // The application's own loop: leaving it clears the quit for the tests that follow,
    // where a nested loop would stay quitting.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(window.closes, 0);
}

TEST(ApplicationKeys, WithoutAnActiveWindowCloseDoesNothing) {
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(closeActiveWindow());
}

}  // namespace
}  // namespace pelmora
