/*
 * Keeps the screenshot watcher in step with the stored settings and the screenshot folder, and
 * carries each screenshot it reports into the editor. Settings are read from the standard store on
 * every access, so a change takes effect at the next arrival or the next configure. configure
 * tears down the old watcher and builds a new one tagged with a fresh generation. Its reports are
 * wrapped so they reach the coordinator only through the task runner's main-thread hand-off and
 * only while a QPointer guard says it still exists. An arrival passes from receiveScreenshot
 * through the model's prepareShot to handleScreenshot, which stages the shot and then shows the
 * editor or copies.
 */
#include "watch/WatchCoordinator.h"

#include <QPointer>

#include "editor/model/EditorModel.h"
#include "export/ExportPreset.h"
#include "intake/ScreenshotImage.h"
#include "intake/SeenNames.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

// Leaves model and showEditor empty. The folder and destination are wrapped in lambdas, so each
// call asks the watcher's statics afresh rather than keeping a value read once.
WatchCoordinator::Services WatchCoordinator::Services::application() {
    Services services;
    services.standardDefaults = &platform::Defaults::standard();
    services.runner = &platform::TaskRunner::shared();
    services.scheduler = &platform::Scheduler::shared();
    services.screenshotFolder = [] { return ScreenshotWatcher::screenshotFolder(); };
    services.captureDestination = [] { return ScreenshotWatcher::captureDestination(); };
    return services;
}

WatchCoordinator::WatchCoordinator(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

WatchCoordinator::~WatchCoordinator() {
    // Cancelled first because the scheduled call captures a raw `this`; a check running after this
    // point would touch a destroyed coordinator.
    locationCheck_.cancel();
    // Ends the watcher's thread before anything it reports to goes.
    watcher_.reset();
}

WatchCoordinator& WatchCoordinator::shared() {
    // Never deleted, so the shared coordinator lasts until the process ends.
    static WatchCoordinator* coordinator = new WatchCoordinator(Services::application());
    return *coordinator;
}

// Until this is called, receiveScreenshot returns at once and every report is dropped.
void WatchCoordinator::setEditor(std::function<EditorModel&()> model, std::function<void()> showEditor) {
    services_.model = std::move(model);
    services_.showEditor = std::move(showEditor);
}

// ---- Stored settings ----

bool WatchCoordinator::isEnabled() const {
    // An absent key reads as true, so watching is on by default.
    return services_.standardDefaults->boolValue(enabledKey).value_or(true);
}

void WatchCoordinator::setIsEnabled(bool value) {
    services_.standardDefaults->set(enabledKey, value);
    // Applied at once: switching off drops the watcher and the seen names, and switching on builds
    // a new watcher.
    configure();
}

std::string WatchCoordinator::behavior() const {
    return services_.standardDefaults->string(behaviorKey).value_or(openEditorBehavior);
}

bool WatchCoordinator::autoCopy() const {
    return services_.standardDefaults->boolValue(autoCopyKey).value_or(false);
}

bool WatchCoordinator::thumbnailTipShown() const {
    return services_.standardDefaults->boolValue(thumbnailTipShownKey).value_or(false);
}

// copySilently gives copyOnly whatever autoCopy holds. Otherwise autoCopy alone picks between
// openAndCopy and open.
AfterScreenshot WatchCoordinator::afterScreenshot() const {
    if (behavior() == copySilentlyBehavior) return AfterScreenshot::copyOnly;
    return autoCopy() ? AfterScreenshot::openAndCopy : AfterScreenshot::open;
}

// Both keys are written, so the pair always reads back as `value`. For example, openAndCopy stores
// "openEditor" with autoCopy true, and copyOnly stores "copySilently" with autoCopy false. There
// is no configure here, because both keys are only read when a screenshot arrives.
void WatchCoordinator::setAfterScreenshot(AfterScreenshot value) {
    services_.standardDefaults->set(behaviorKey, std::string(value == AfterScreenshot::copyOnly
                                                                 ? copySilentlyBehavior
                                                                 : openEditorBehavior));
    services_.standardDefaults->set(autoCopyKey, value == AfterScreenshot::openAndCopy);
}

// ---- Watching ----

void WatchCoordinator::start() {
    configure();
    // Cancelling before replacing means repeated start calls leave a single repeating check.
    locationCheck_.cancel();
    locationCheck_ = services_.scheduler->every(locationCheckInterval, [this] { checkLocation(); });
}

void WatchCoordinator::checkLocation() {
    // Republished on every tick, even while watching is off; the setter emits only on a real
    // change.
    setNonFileDestination(services_.captureDestination());
    if (!isEnabled()) return;
    // The watcher is rebuilt when the folder's path no longer matches the one being watched, or
    // when the last watcher reported a failure. That makes an unreadable folder get a new try
    // every 5 seconds; otherwise the running watcher is kept.
    if (services_.screenshotFolder().string() != watchedPath_ || folderUnreadable_) configure();
}

void WatchCoordinator::configure() {
    // Reset before anything else, so at most one watcher exists at a time, and none while watching
    // is off.
    watcher_.reset();
    if (!isEnabled()) {
        // What was saved while watching was off is not for the editor.
        seenByFolder_.clear();
        return;
    }

    const auto folder = services_.screenshotFolder();
    // While the same folder stays unreadable its message stays up through every retry.
    if (!(folder.string() == watchedPath_ && folderUnreadable_)) setLastError(std::nullopt);
    // Captured by the failure and ready reports, so watcherFailed and watcherReady can drop
    // reports from any watcher replaced since.
    const std::int64_t generation = ++generation_;
    // The first visit to a path makes an empty entry, and the SeenNames is created lazily. Later
    // watchers of the same path get the same object until watching is switched off.
    auto& seen = seenByFolder_[folder.string()];
    if (!seen) seen = std::make_shared<SeenNames>();
    // A folder watched before may have had a screenshot saved into it while it was not:
    // its recent files are looked at, those judged before are not.
    const bool catchingUp = folderUnreadable_ || seen->wasSeeded();

    // The reports arrive on the watcher's thread and only hand work to the main thread;
    // the guard is read there, where the coordinator lives and dies.
    const QPointer<WatchCoordinator> guard(this);
    // Only the runner pointer and the guard are copied into the reports, never a raw `this`.
    auto* runner = services_.runner;
    auto onScreenshot = [runner, guard](const std::filesystem::path& file) {
        runner->onMain(nullptr, [guard, file] {
            if (guard) guard->receiveScreenshot(file);
        });
    };
    auto onFailure = [runner, guard, generation](const std::string& text) {
        runner->onMain(nullptr, [guard, text, generation] {
            if (guard) guard->watcherFailed(text, generation);
        });
    };
    auto onReady = [runner, guard, generation] {
        runner->onMain(nullptr, [guard, generation] {
            if (guard) guard->watcherReady(generation);
        });
    };
    auto watcher = std::make_unique<ScreenshotWatcher>(folder, std::move(onScreenshot), std::move(onFailure),
                                                       std::move(onReady), catchingUp, services_.watcherTiming,
                                                       seen);
    // Published before start, so checkLocation compares against this folder even if the watcher
    // fails right away.
    setWatchedPath(folder.string());
    setNonFileDestination(services_.captureDestination());
    watcher->start();
    watcher_ = std::move(watcher);
}

void WatchCoordinator::watcherFailed(const std::string& text, std::int64_t generation) {
    // A failure from a replaced watcher would otherwise mark the new one's folder unreadable.
    if (generation != generation_) return;
    setLastError(text);
    // The flag makes the next location check reconfigure, and it makes the next watcher catch up.
    folderUnreadable_ = true;
}

void WatchCoordinator::watcherReady(std::int64_t generation) {
    // Ready matters only after a failure of this generation. A healthy start leaves any
    // unreadable-screenshot message in place.
    if (generation != generation_ || !folderUnreadable_) return;
    folderUnreadable_ = false;
    setLastError(std::nullopt);
}

// ---- Arrivals ----

void WatchCoordinator::receiveScreenshot(const std::filesystem::path& file) {
    if (!services_.model) return;
    EditorModel& model = services_.model();
    const std::string name = file.stem().string();
    // The counter is shared through a shared_ptr, so a loader running on the model's job can still
    // read it. Suppose A takes 1 and B takes 2: if A's loader starts after B arrived, it reads 2,
    // which is not 1, and it skips the decode.
    const std::int64_t receipt = ++*newestReceipt_;
    auto loader = [file, name, receipt,
                   newest = newestReceipt_]() -> std::optional<EditorModel::LoadedImage> {
        // A newer screenshot already took a later arrival number: this one can only end
        // superseded, so its decode would be wasted.
        if (newest->load() != receipt) return std::nullopt;
        auto image = ScreenshotImage::load(file);
        if (!image) return std::nullopt;
        return EditorModel::LoadedImage{std::move(*image), name};
    };
    const QPointer<WatchCoordinator> guard(this);
    // The guard covers an outcome delivered after the coordinator is gone.
    model.prepareShot(0, true, std::move(loader), [guard, file](ArrivalOutcome outcome) {
        if (guard) guard->handleScreenshot(outcome, file);
    });
}

void WatchCoordinator::handleScreenshot(const ArrivalOutcome& outcome, const std::filesystem::path& file) {
    switch (outcome.kind) {
    // An arrival superseded or cancelled is dropped with no message.
    case ArrivalOutcome::Kind::superseded:
    case ArrivalOutcome::Kind::cancelled:
        return;
    case ArrivalOutcome::Kind::unreadable:
        // The message names the file, for example "Could not read Shot.png".
        setLastError(unreadableScreenshotPrefix + file.filename().string());
        return;
    case ArrivalOutcome::Kind::ready:
        break;
    }
    // Checked again because the outcome arrives later than the receipt.
    if (!services_.model || !outcome.shot) return;
    EditorModel& model = services_.model();
    // A successful arrival clears any earlier error, such as a previous unreadable screenshot.
    setLastError(std::nullopt);
    model.loadNewerShot(*outcome.shot, outcome.name, EditorModel::newScreenshotReplacedText,
                        outcome.cameOverWorkAtRisk);
    // Read at arrival time, so it always matches afterScreenshot as it stands now. copySilently
    // copies without showing the editor, whatever autoCopy holds.
    if (behavior() == copySilentlyBehavior) {
        copyFinishedImage(model);
    } else {
        if (services_.showEditor) services_.showEditor();
        if (autoCopy()) copyFinishedImage(model);
    }
    // Sent for every ready arrival, whichever behaviour applies.
    model.sendCoreAction("beautified");
    // The desktop shows no floating thumbnail that holds screenshots back, so there is no
    // tip to offer about one.
}

void WatchCoordinator::copyFinishedImage(EditorModel& model) {
    // Both copy paths go through here, so they copy with the same automatic-ratio preset.
    model.copy(ExportPreset::ratio(ExportRatio::automatic, 1), false);
}

// ---- Published values ----

void WatchCoordinator::setWatchedPath(const std::string& value) {
    // Each setter emits only on change, so the 5-second checks stay silent while nothing moves.
    if (watchedPath_ == value) return;
    watchedPath_ = value;
    emit watchedPathChanged();
}

void WatchCoordinator::setLastError(const std::optional<std::string>& value) {
    if (lastError_ == value) return;
    lastError_ = value;
    emit lastErrorChanged();
}

void WatchCoordinator::setNonFileDestination(const std::optional<std::string>& value) {
    if (nonFileDestination_ == value) return;
    nonFileDestination_ = value;
    emit nonFileDestinationChanged();
}

}  // namespace pelmora
