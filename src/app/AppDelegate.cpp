/*
 * Starts the app's services once at launch and handles every way of quitting: a user quit, SIGTERM
 * or SIGINT, and the session manager's request at logout. Services is a table of callbacks, and
 * application() wires it to the real singletons, so each side effect goes through it. A quit first
 * asks the model to confirm discarding work, then ends at once if no background outputs remain, or
 * else gives the model a callback that ends the app when they finish; terminationPending_ and
 * terminated_ stop a second request from starting another. Signals become a byte on a pipe watched
 * by a QSocketNotifier, so the quit runs on the event loop rather than inside the handler.
 */
#include "app/AppDelegate.h"

#include <csignal>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "app/ClickAwayFocus.h"
#include "app/CrashReporterStart.h"
#include "app/UpdaterController.h"
#include "editor/model/EditorModel.h"
#include "editor/window/EditorWindowController.h"
#include "watch/WatchCoordinator.h"
#include "platform/desktop/AnalyticsSignal.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/CrashReporterClient.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/store/Defaults.h"

namespace pelmora {

namespace {

// The write end of the signal pipe; the handler may touch nothing else.
int signalWriteEnd = -1;

// Runs inside the signal handler, so it only calls write. With the pipe non-blocking, a byte that
// does not fit is dropped, while a byte still unread has already woken the notifier.
void writeSignalByte(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
}

}  // namespace

AppDelegate::Services AppDelegate::Services::application() {
    return {
        .registerDefaults =
            [] {
                platform::Defaults::standard().registerDefaults(
                    {{toolTipDelayKey, std::int64_t{toolTipDelayMilliseconds}}});
            },
        .installClickAwayFocus = [] { pelmora::installClickAwayFocus(); },
        .startCrashReporter =
            [] {
                pelmora::startCrashReporter(platform::CrashReporterClient::standard(),
                                            platform::BundleInfo::main());
            },
        .startAnalytics = [] { platform::UsageAnalytics::shared().startAnalytics(); },
        .sendAppLaunch = [] { platform::UsageAnalytics::shared().send(platform::AnalyticsSignal::appLaunch()); },
        .reportUpdateInstalled = [] { platform::UsageAnalytics::shared().reportUpdateInstalled(); },
        .makeUpdater = [] { UpdaterController::shared(); },
        .startWatching = [] { WatchCoordinator::shared().start(); },
        .model = []() -> EditorModel& { return EditorWindowController::shared().model(); },
        // The quit was already asked about once; quit() would ask every window again.
        .terminate = [] { QCoreApplication::exit(0); },
    };
}

AppDelegate::AppDelegate(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

AppDelegate::~AppDelegate() {
    // The notifier exists only after handleTerminationSignals succeeded. Default handlers are
    // restored before both ends are closed, so a late signal does not write to a closed
    // descriptor.
    if (!signalNotifier_) return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::close(std::exchange(signalWriteEnd, -1));
    ::close(static_cast<int>(signalNotifier_->socket()));
}

void AppDelegate::launch() {
    // A second call does nothing; the services start in the order listed, each once.
    if (launched_) return;
    launched_ = true;
    // No dock icon and no services registry exist here: the tray stands for the first, the
    // --beautify command for the second.
    services_.registerDefaults();
    services_.installClickAwayFocus();
    services_.startCrashReporter();
    services_.startAnalytics();
    services_.sendAppLaunch();
    services_.reportUpdateInstalled();
    services_.makeUpdater();
    services_.startWatching();
}

// Returns cancel if the user keeps the work, now if no background outputs remain, and otherwise
// later, after registering the callback that ends the app; callers mark the pending state
// themselves.
TerminateReply AppDelegate::shouldTerminate() {
    EditorModel& model = services_.model();
    if (!model.confirmDiscard(EditorModel::quitReason)) return TerminateReply::cancel;
    if (model.background().outputs.empty()) return TerminateReply::now;
    model.replyToTerminate([this] { replyTerminateNow(); });
    return TerminateReply::later;
}

void AppDelegate::requestQuit() {
    // Repeated requests while a quit is pending or already done are ignored.
    if (terminationPending_ || terminated_) return;
    // The question already up (of a quit, a close or an opened file) decides.
    if (services_.model().isAskingToDiscard()) return;
    switch (shouldTerminate()) {
    case TerminateReply::cancel: return;
    case TerminateReply::now: replyTerminateNow(); return;
    case TerminateReply::later: terminationPending_ = true; return;
    }
}

// Asks nothing about unsaved work, yet still waits for background outputs to finish before ending.
void AppDelegate::quitWithoutAsking() {
    if (terminated_ || terminationPending_) return;
    EditorModel& model = services_.model();
    if (model.background().outputs.empty()) {
        replyTerminateNow();
        return;
    }
    terminationPending_ = true;
    model.replyToTerminate([this] { replyTerminateNow(); });
}

void AppDelegate::replyTerminateNow() {
    // Runs terminate at most once, however many callbacks or requests reach it.
    if (terminated_) return;
    terminated_ = true;
    terminationPending_ = false;
    services_.terminate();
}

void AppDelegate::handleTerminationSignals() {
    if (signalNotifier_) return;
    int ends[2];
    // If the pipe cannot be made, no notifier is created and both signals keep their default
    // action. Non-blocking means the handler never blocks and the drain loop stops once the pipe
    // is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalWriteEnd = ends[1];
    signalNotifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    connect(signalNotifier_.get(), &QSocketNotifier::activated, this, [this, readEnd = ends[0]] {
        char bytes[16];
        // Drains every pending byte, so signals that arrived together cause one call;
        // quitWithoutAsking also ignores repeats.
        while (::read(readEnd, bytes, sizeof bytes) > 0) {}
        quitWithoutAsking();
    });
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void AppDelegate::commitData(QSessionManager& manager) {
    // Without interaction nothing is asked and the logout is not held back.
    if (!manager.allowsInteraction()) return;
    // The session waits while the question already up decides; leaving now would lose the
    // work that question guards.
    if (services_.model().isAskingToDiscard()) {
        manager.release();
        manager.cancel();
        return;
    }
    const TerminateReply reply = shouldTerminate();
    // For later, the logout is released and not cancelled, and the pending quit finishes when the
    // background outputs end.
    manager.release();
    if (reply == TerminateReply::cancel) {
        manager.cancel();
        return;
    }
    if (reply == TerminateReply::later) terminationPending_ = true;
}

ApplicationKeys::ApplicationKeys(Commands commands, QObject* parent)
    : QObject(parent), commands_(std::move(commands)) {}

bool ApplicationKeys::eventFilter(QObject* watched, QEvent* event) {
    // Events other than key presses go to the base filter.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl with no other modifier matches; anything else is passed on unhandled.
    if (key->modifiers() != Qt::ControlModifier) return false;
    std::function<void()> command;
    switch (key->key()) {
    case Qt::Key_Q: command = commands_.quit; break;
    case Qt::Key_Comma: command = commands_.openSettings; break;
    case Qt::Key_W: command = [] { closeActiveWindow(); }; break;
    default: return false;
    }
    // singleShot with 0 runs the command once the event loop resumes, after this filter has
    // returned. Auto-repeats and empty commands are swallowed without running anything.
    if (command && !key->isAutoRepeat()) QTimer::singleShot(0, this, std::move(command));
    return true;
}

bool closeActiveWindow() {
    // Returns false when no window of the app is active.
    QWidget* window = QApplication::activeWindow();
    if (!window) return false;
    window->close();
    return true;
}

}  // namespace pelmora
