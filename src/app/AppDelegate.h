#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSessionManager;
class QSocketNotifier;

namespace pelmora {

class EditorModel;

// What the application answers to a request to quit.
enum class TerminateReply { cancel, now, later };

// The application's own steps: the start-up sequence, run once when the event loop first
// turns, and the quit guard, which keeps unsaved edits and outputs still being written from
// being lost. Every quit request of the user (Ctrl+Q, the menu's quit row, the session
// ending) goes through requestQuit; SIGTERM and SIGINT end the application without a
// question, whatever it shows, once outputs still being written have finished. Main thread
// only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The services the delegate starts and asks, each a step so tests can record the order.
    struct Services {
        std::function<void()> registerDefaults;      // "NSInitialToolTipDelay" = 400
        std::function<void()> installClickAwayFocus;
        std::function<void()> startCrashReporter;
        std::function<void()> startAnalytics;
        std::function<void()> sendAppLaunch;         // "app_launch", under the sending rule
        std::function<void()> reportUpdateInstalled;
        std::function<void()> makeUpdater;
        std::function<void()> startWatching;
        std::function<EditorModel&()> model;         // the editor's one model
        std::function<void()> terminate;             // ends the event loop

        // The application's own: the standard store, the shared clients and coordinator.
        static Services application();
    };

    static constexpr const char* toolTipDelayKey = "NSInitialToolTipDelay";
    static constexpr int toolTipDelayMilliseconds = 400;

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; later calls do nothing.
    void launch();

    // Asks about unsaved work and looks at pending outputs. "later" has arranged for
    // replyTerminateNow to run when the last output ends.
    TerminateReply shouldTerminate();
    // Runs the quit guard and ends the application at once when it answers now. A request
    // while an earlier one waits for outputs, or while an unsaved-work question is up (of a
    // quit, a close or an opened file), changes nothing. May show a modal question, so it
    // is called from a main-thread task, never inside an event's delivery.
    void requestQuit();
    // Goes on with a quit that was answered "later".
    void replyTerminateNow();
    bool isTerminationPending() const { return terminationPending_; }

    // Ends the application without asking about unsaved work, as soon as no output is
    // being written; even while a question is open, whose loop then ends too.
    void quitWithoutAsking();
    // SIGTERM and SIGINT end the application through quitWithoutAsking: the handler only
    // writes to a pipe, whose notifier acts on the main thread. Once per process.
    void handleTerminationSignals();
    // The session is ending: the guard runs while the session manager allows questions;
    // a cancel asks the session to stay, and so does an unsaved-work question already up.
    void commitData(QSessionManager& manager);

private:
    Services services_;
    bool launched_ = false;
    bool terminationPending_ = false;
    bool terminated_ = false;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
};

// The application's own keys, in every one of its windows: Ctrl+Q asks to quit, Ctrl+,
// opens the settings and Ctrl+W closes the active window through its own close checks. Each
// runs from a task, since each may show a window or ask a question. A window's own shortcut
// for the same key goes first. Installed once on the application; tests may install it on a
// window's widget instead.
class ApplicationKeys : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> quit;           // the application's quit request
        std::function<void()> openSettings;   // opens the settings window or brings it forward
    };

    explicit ApplicationKeys(Commands commands, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Commands commands_;
};

// Closes the application's active window as if its close button were clicked; nothing
// without one. Answers whether there was a window to close.
bool closeActiveWindow();

}  // namespace pelmora
