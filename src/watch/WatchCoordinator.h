#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "editor/model/ArrivalOutcome.h"
#include "intake/ScreenshotWatcher.h"
#include "watch/AfterScreenshot.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

namespace platform {
class Defaults;
class TaskRunner;
}  // namespace platform
class EditorModel;

// Keeps a screenshot watcher on the screenshot folder while the user wants screenshots
// picked up, and turns every screenshot it reports into an arrival in the editor: prepared
// in the editor model's background job, put on the stage, then the editor shown or the
// finished image copied as the user chose.
//
// Main thread only. A watcher is never restarted: switching watching on again, a new
// folder or another try at an unreadable folder makes a new one with a new generation, and
// the failure and ready reports of older generations are dropped; a screenshot an older
// watcher reported is still handled. The watcher's callbacks, on its own thread, only hand
// work to the main thread. Every 5 seconds the folder is looked up again, so a moved
// folder is followed and an unreadable one tried again.
//
// While watching stays on, the watchers of one folder share the names already judged
// there, and a new watcher catches up on the files of the last 15 seconds whenever its
// folder could not be read before or was watched before: a screenshot saved while the
// watcher was elsewhere (the folder gone for a moment, a fallback folder watched
// meanwhile) still opens, and none opens twice.
//
// Only the newest screenshot of a burst reaches the stage: each arrival takes the editor's
// next arrival number, so older preparations end superseded, and those not yet decoding
// when a newer one arrives skip their decode.
class WatchCoordinator : public QObject {
    Q_OBJECT

public:
    // The stored settings, in the standard store, read and written at every access.
    static constexpr const char* enabledKey = "watchEnabled";
    static constexpr const char* behaviorKey = "watchBehaviour";
    static constexpr const char* autoCopyKey = "autoCopyOnBeautify";
    static constexpr const char* thumbnailTipShownKey = "thumbnailTipShown";
    static constexpr const char* openEditorBehavior = "openEditor";
    static constexpr const char* copySilentlyBehavior = "copySilently";
    static constexpr std::chrono::seconds locationCheckInterval{5};
    static constexpr const char* unreadableScreenshotPrefix = "Could not read ";

    // What the coordinator talks to. application() gives the real ones, without an editor:
    // the application connects it with setEditor before start.
    struct Services {
        platform::Defaults* standardDefaults = nullptr;
        platform::TaskRunner* runner = nullptr;        // hands the watcher's reports to the main thread
        platform::Scheduler* scheduler = nullptr;      // the location check
        std::function<EditorModel&()> model;           // the editor's one model
        std::function<void()> showEditor;              // brings the editor window forward
        std::function<std::filesystem::path()> screenshotFolder;
        std::function<std::optional<std::string>()> captureDestination;
        ScreenshotWatcher::Timing watcherTiming = ScreenshotWatcher::Timing::system();

        static Services application();
    };

    explicit WatchCoordinator(Services services, QObject* parent = nullptr);
    ~WatchCoordinator() override;

    // Made on first use over the application's services; kept for the life of the process.
    static WatchCoordinator& shared();
    // Connects the editor: its model and the way to show its window.
    void setEditor(std::function<EditorModel&()> model, std::function<void()> showEditor);

    // Configures, then (re)starts the 5-second location check, which runs for the life of
    // the coordinator, also while watching is off.
    void start();
    // Replaces the watcher to match `isEnabled` and the current screenshot folder.
    void configure();

    bool isEnabled() const;
    // Stores the switch, then configures.
    void setIsEnabled(bool value);
    // "openEditor" (also when absent) or "copySilently" as stored; other values read as
    // "openEditor" wherever they are used.
    std::string behavior() const;
    bool autoCopy() const;
    bool thumbnailTipShown() const;
    AfterScreenshot afterScreenshot() const;
    void setAfterScreenshot(AfterScreenshot value);

    const std::string& watchedPath() const { return watchedPath_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    const std::optional<std::string>& nonFileDestination() const { return nonFileDestination_; }
    bool folderUnreadable() const { return folderUnreadable_; }
    std::int64_t generation() const { return generation_; }
    const ScreenshotWatcher* watcher() const { return watcher_.get(); }
    bool isCheckingLocation() const { return locationCheck_.isPending(); }

    // The steps behind the watcher's reports, on the main thread.
    void checkLocation();
    void watcherFailed(const std::string& text, std::int64_t generation);
    void watcherReady(std::int64_t generation);
    void receiveScreenshot(const std::filesystem::path& file);
    void handleScreenshot(const ArrivalOutcome& outcome, const std::filesystem::path& file);

signals:
    void watchedPathChanged();
    void lastErrorChanged();
    void nonFileDestinationChanged();

private:
    void setWatchedPath(const std::string& value);
    void setLastError(const std::optional<std::string>& value);
    void setNonFileDestination(const std::optional<std::string>& value);
    void copyFinishedImage(EditorModel& model);

    Services services_;
    std::string watchedPath_;
    std::optional<std::string> lastError_;
    std::optional<std::string> nonFileDestination_;
    std::unique_ptr<ScreenshotWatcher> watcher_;
    // The names judged in each folder watched since watching was switched on, by path.
    std::map<std::string, std::shared_ptr<SeenNames>> seenByFolder_;
    platform::ScheduledCall locationCheck_;
    bool folderUnreadable_ = false;
    std::int64_t generation_ = 0;
    // Raised by every screenshot received; a loader whose number is no longer the newest
    // skips its decode, since its arrival is superseded anyway.
    std::shared_ptr<std::atomic<std::int64_t>> newestReceipt_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace pelmora
