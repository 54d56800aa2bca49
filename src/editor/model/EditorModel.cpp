/*
 * Builds the editor's state object and its default services, then keeps its fields in step through
 * setters that go through assignProperty, with a change signal per field. source_, settings_ and
 * savedSettings_ together decide hasUnsavedWork, so the setters of those three recompute it after
 * writing. loadShot puts a shot on stage, applies its opening look and only then takes the result
 * as the baseline with an empty history. clear takes everything off the stage in an order that
 * stops pending renders before the images go, and ends by taking the toast away.
 */
#include "editor/model/EditorModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>

#include "look/AppDefaults.h"
#include "look/Look.h"
#include "look/MyLooks.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/ScreenCaptureDomain.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Observation.h"
#include "platform/tasks/Tasks.h"
#include "render/RenderBeautified.h"
#include "render/RenderCache.h"
#include "render/RenderError.h"
#include "render/ScreenshotSample.h"

namespace pelmora {

using platform::assignProperty;
using platform::Image;

// Every pointer goes to a shared platform instance, and thumbnails run on the same shared task
// runner as everything else. The preview renderer wraps renderBeautified with fixed trailing
// arguments.
EditorServices EditorServices::application() {
    EditorServices services;
    services.runner = &platform::TaskRunner::shared();
    services.thumbnailRunner = &platform::TaskRunner::shared();
    services.scheduler = &platform::Scheduler::shared();
    services.clock = &platform::Clock::system();
    services.standardDefaults = &platform::Defaults::standard();
    services.appDefaults = &pelmora::appDefaults();
    services.myLooks = &MyLooks::shared();
    services.analytics = &platform::UsageAnalytics::shared();
    services.render = [](const Image& source, const BeautifySettings& settings,
                         double scale) -> std::optional<Image> {
        return renderBeautified(source, settings, scale, std::nullopt, true);
    };
    services.thumbnailRender = &LookThumbnails::renderThumbnail;
    // Intake, outputs and unsaved work.
    services.pasteboard = &platform::Pasteboard::general();
    services.alerts = &platform::Alerts::shared();
    services.fileDialogs = &platform::FileDialogs::shared();
    services.workspace = &platform::Workspace::shared();
    services.screenshotFolder = [] { return platform::ScreenCaptureDomain::current().screenshotFolder(); };
    // The scale comes from the environment. When the variable is unset or not accepted by
    // toastLifetimeScaleFrom, the scale is 1.
    services.toastLifetimeScale = toastLifetimeScaleFrom(std::getenv("PELMORA_TOAST_LIFETIME_SCALE"));
    return services;
}

// Worked cases: "1e3" fails the character filter and gives 1. "1.2.3" parses only "1.2", so end
// misses the string's end and gives 1. "." is a parse error and gives 1. "0.5" parses but is below
// 1 and gives 1. "2.5" returns 2.5 when maximumToastLifetimeScale is at least 2.5.
double EditorServices::toastLifetimeScaleFrom(const char* text) {
    if (!text) return 1;
    const std::string_view digits(text);
    // Only a plain decimal number: no sign, exponent, infinity or trailing text.
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string_view::npos) return 1;
    double scale = 1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), scale);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(scale)) return 1;
    return scale >= 1 && scale <= maximumToastLifetimeScale ? scale : 1;
}

EditorModel::EditorModel(QObject* parent) : EditorModel(Services::application(), parent) {}

// services_ must stay declared before toasts_ and landings_, because their member initialisers
// read services_.toastLifetimeScale and services_.runner.
EditorModel::EditorModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    MyLooks* myLooks = services_.myLooks;
    // The thumbnails are a child of the model. The lambda captures the MyLooks pointer rather than
    // the model and calls Look::all again on each use.
    lookThumbnails_ = new LookThumbnails(
        *services_.thumbnailRunner, [myLooks] { return Look::all(*myLooks); },
        services_.thumbnailRender, this);
    appliedLooksIn3D_ = storedLooksIn3D();
    defaultLookID_ = services_.appDefaults->string("defaultLook");
    // Any stored value other than "jpeg", including none at all, gives PNG. setFormat writes this
    // key back with rawValue.
    format_ = services_.standardDefaults->string("exportFormat") == "jpeg" ? ExportFormat::jpeg
                                                                            : ExportFormat::png;
    // Another writer of "looksIn3D" (the settings window, the depth toggle) reaches the
    // stage through the change notification.
    defaultsObserver_ = connect(services_.standardDefaults, &platform::Defaults::changed, this,
                                [this] { syncLooksIn3D(); });
    // The history and the books signal as the model's own properties.
    connect(&history_, &EditorHistory::undoStackChanged, this, &EditorModel::undoStackChanged);
    // The books' changed signal becomes backgroundChanged, which changeBackground relies on.
    connect(&history_, &EditorHistory::redoStackChanged, this, &EditorModel::redoStackChanged);
    connect(&history_, &EditorHistory::canUndoChanged, this, &EditorModel::canUndoChanged);
    connect(&history_, &EditorHistory::canRedoChanged, this, &EditorModel::canRedoChanged);
    connect(&history_, &EditorHistory::committedPinsChanged, this, &EditorModel::committedPinsChanged);
    connect(&history_, &EditorHistory::isGestureHeldChanged, this, &EditorModel::isGestureHeldChanged);
    connect(&books_, &BackgroundBooks::changed, this, &EditorModel::backgroundChanged);
}

// settleTask_ is optional and holds the scheduled call, so it is cancelled only when one was made.
EditorModel::~EditorModel() {
    // Scheduled calls reach into the model; renders in flight are dropped by the task
    // runner once the model is gone.
    if (settleTask_) settleTask_->cancel();
}

// ---- Setters ----

void EditorModel::setSource(const std::optional<Image>& value) {
    assignProperty(this, source_, value, &EditorModel::sourceChanged);
    // hasUnsavedWork needs a shot on stage, so both loading a source and clearing it recompute the
    // flag.
    updateUnsavedWork();
}
void EditorModel::setOriginal(const std::optional<Image>& value) {
    assignProperty(this, original_, value, &EditorModel::originalChanged);
}
void EditorModel::setPreview(const std::optional<Image>& value) {
    assignProperty(this, preview_, value, &EditorModel::previewChanged);
}
void EditorModel::setIsRendering(bool value) {
    assignProperty(this, isRendering_, value, &EditorModel::isRenderingChanged);
}
// ToastLine's callback, set up where toasts_ is declared, writes the toast through here.
void EditorModel::setToast(std::optional<EditorToast> value) {
    toast_ = std::move(value);
    emit toastChanged();
}
void EditorModel::setGuidance(const EditorGuidance& value) {
    assignProperty(this, guidance_, value, &EditorModel::guidanceChanged);
}
void EditorModel::setAppliedLooksIn3D(bool value) {
    assignProperty(this, appliedLooksIn3D_, value, &EditorModel::appliedLooksIn3DChanged);
}
void EditorModel::setTiltBeforeFlat(const std::optional<TiltSettings>& value) {
    assignProperty(this, tiltBeforeFlat_, value, &EditorModel::tiltBeforeFlatChanged);
}
void EditorModel::setSmallShotTilted(bool value) {
    assignProperty(this, smallShotTilted_, value, &EditorModel::smallShotTiltedChanged);
}
void EditorModel::setSettings(const BeautifySettings& value) {
    // The history hook sees the old value before it is replaced, and it runs even when the value
    // is unchanged.
    recordHistory(settings_, value);
    assignProperty(this, settings_, value, &EditorModel::settingsChanged);
    updateUnsavedWork();
}
void EditorModel::setSavedSettings(const std::optional<BeautifySettings>& value) {
    assignProperty(this, savedSettings_, value, &EditorModel::savedSettingsChanged);
    updateUnsavedWork();
}
// hasUnsavedWork compares only the settings, so the pins baseline does not recompute it.
void EditorModel::setSavedPins(const EditorPins& value) {
    assignProperty(this, savedPins_, value, &EditorModel::savedPinsChanged);
}
void EditorModel::setHasUnsavedWork(bool value) {
    assignProperty(this, hasUnsavedWork_, value, &EditorModel::hasUnsavedWorkChanged);
}
void EditorModel::setTool(std::optional<EditorTool> value) {
    assignProperty(this, tool_, value, &EditorModel::toolChanged);
}
void EditorModel::setIsFocusArmed(bool value) {
    assignProperty(this, isFocusArmed_, value, &EditorModel::isFocusArmedChanged);
}
void EditorModel::setMode(AngleMode value) {
    assignProperty(this, mode_, value, &EditorModel::modeChanged);
}
void EditorModel::setLookIndexValue(qint64 value) {
    assignProperty(this, lookIndex_, value, &EditorModel::lookIndexChanged);
}
void EditorModel::setLookListVersion(qint64 value) {
    assignProperty(this, lookListVersion_, value, &EditorModel::lookListVersionChanged);
}
void EditorModel::setDefaultLookID(const std::optional<std::string>& value) {
    assignProperty(this, defaultLookID_, value, &EditorModel::defaultLookIDChanged);
}
void EditorModel::setShowsSaveLook(bool value) {
    assignProperty(this, showsSaveLook_, value, &EditorModel::showsSaveLookChanged);
}
void EditorModel::setIsEngaged(bool value) {
    assignProperty(this, isEngaged_, value, &EditorModel::isEngagedChanged);
}
void EditorModel::setIsSnapped(bool value) {
    assignProperty(this, isSnapped_, value, &EditorModel::isSnappedChanged);
}
void EditorModel::setAnglePinned(bool value) {
    assignProperty(this, anglePinned_, value, &EditorModel::anglePinnedChanged);
}
void EditorModel::setBackgroundPinned(bool value) {
    assignProperty(this, backgroundPinned_, value, &EditorModel::backgroundPinnedChanged);
}
void EditorModel::setAnglePresetIndex(qint64 value) {
    assignProperty(this, anglePresetIndex_, value, &EditorModel::anglePresetIndexChanged);
}
void EditorModel::setAnglesMirrored(bool value) {
    assignProperty(this, anglesMirrored_, value, &EditorModel::anglesMirroredChanged);
}
void EditorModel::setBackgroundPresetIndex(qint64 value) {
    assignProperty(this, backgroundPresetIndex_, value, &EditorModel::backgroundPresetIndexChanged);
}
void EditorModel::setIsEditingValue(bool value) {
    assignProperty(this, isEditingValue_, value, &EditorModel::isEditingValueChanged);
}
void EditorModel::setShowsBorderPalette(bool value) {
    assignProperty(this, showsBorderPalette_, value, &EditorModel::showsBorderPaletteChanged);
}
void EditorModel::setShowsBackdropPalette(bool value) {
    assignProperty(this, showsBackdropPalette_, value, &EditorModel::showsBackdropPaletteChanged);
}
void EditorModel::setShowsOriginal(bool value) {
    assignProperty(this, showsOriginal_, value, &EditorModel::showsOriginalChanged);
}
void EditorModel::setSourceName(const std::optional<std::string>& value) {
    assignProperty(this, sourceName_, value, &EditorModel::sourceNameChanged);
}
void EditorModel::setPreset(const ExportPreset& value) {
    assignProperty(this, preset_, value, &EditorModel::presetChanged);
}
void EditorModel::setFormat(ExportFormat value) {
    assignProperty(this, format_, value, &EditorModel::formatChanged);
    // The string is written even when the format did not change.
    services_.standardDefaults->set("exportFormat", std::string(rawValue(format_)));
}
void EditorModel::setRawTilt(const TiltSettings& value) {
    assignProperty(this, rawTilt_, value, &EditorModel::rawTiltChanged);
}
void EditorModel::setTiltBeforeEngaging(const TiltSettings& value) {
    assignProperty(this, tiltBeforeEngaging_, value, &EditorModel::tiltBeforeEngagingChanged);
}
void EditorModel::setScrolledSinceStep(double value) {
    assignProperty(this, scrolledSinceStep_, value, &EditorModel::scrolledSinceStepChanged);
}
// The scroll time has no signal and is not a property; only the scroll code reads it.
void EditorModel::setLastScrollAt(const std::optional<SteadyTime>& value) { lastScrollAt_ = value; }
void EditorModel::setShownGeneration(qint64 value) {
    assignProperty(this, shownGeneration_, value, &EditorModel::shownGenerationChanged);
}
// BackgroundBooks signals after the change, and the constructor's connection passes that on as
// backgroundChanged.
void EditorModel::changeBackground(const std::function<void(BackgroundWork&)>& change) { books_.change(change); }

// ---- The model as a whole ----

void EditorModel::updateUnsavedWork() {
    // With no shot, or no baseline (as after clear), this is false. With both present it is true
    // only when the settings differ from the baseline, so right after loadShot it is false.
    const bool unsaved = source_ && savedSettings_ && settings_ != *savedSettings_;
    setHasUnsavedWork(unsaved);
}

void EditorModel::purgeRenderCache() {
    // The cache is shared by the whole process, so each load and each clear empties it for every
    // user of it.
    RenderCache::shared().purge();
}

// The tilt is stopped by setting the flag directly rather than through disengageTilt. The source
// name is reset here, so callers that name the shot, such as loadNewerShot, must set the name
// after this call.
void EditorModel::loadShot(const Image& original, const Image& source, bool showsToast) {
    // The opening look replaces the tilt, so a by-hand tilt just stops.
    setIsEngaged(false);
    setOriginal(original);
    setSource(source);
    purgeRenderCache();
    setSourceName(std::nullopt);
    setSmallShotTilted(false);
    sourceColors_ = screenshotColors(source);

    const auto habit = lookHabit();
    const auto start = Look::startIndex(*sourceColors_, defaultLookID_, habit, *services_.myLooks);
    // The opening look is applied before the baseline is taken, so the fresh shot starts with no
    // unsaved work.
    applyFrameHabit(qint64(start.index));
    setTiltBeforeFlat(std::nullopt);

    // The baseline is taken from the settings and pins as the look just left them. Clearing the
    // history right after means the opening look cannot be undone.
    setSavedSettings(settings_);
    setSavedPins(pins());
    clearHistory();

    // The look thumbnails are rebuilt for the new source, in flat or 3D as the preference says.
    lookThumbnails_->refresh(source, looksShownFlat(), false);
    toasts_.holdForArrival();
    if (showsToast) showToast(EditorToast::plain("Screenshot beautified"));
    announceHabits(qint64(start.index), start.fromHabit);
    startTips();
}

void EditorModel::clear() {
    // Deselecting the tool comes first because selectTool may disengage a by-hand tilt, which
    // still needs the shot.
    selectTool(std::nullopt);
    clearHistory();
    if (settleTask_) settleTask_->cancel();
    settleTask_.reset();
    // Requests waiting on both lanes are dropped before the generation is raised and before the
    // source goes.
    changeLane(Lane::fast, [](RenderLane& l) { l.waiting.reset(); });
    changeLane(Lane::settled, [](RenderLane& l) { l.waiting.reset(); });
    // The generation has no setter, so its signal is sent here by hand.
    ++renderGeneration_;
    emit renderGenerationChanged();
    setSource(std::nullopt);
    setOriginal(std::nullopt);
    toasts_.dropArrival();
    sourceColors_.reset();
    purgeRenderCache();
    setPreview(std::nullopt);
    setIsRendering(false);
    setShowsOriginal(false);
    setShowsBorderPalette(false);
    setIsEditingValue(false);
    setIsFocusArmed(false);
    // The baseline is removed after the source is gone, which leaves hasUnsavedWork false.
    // settings_ itself is kept as it was.
    setSavedSettings(std::nullopt);
    lookThumbnails_->clear();
    setAnglePinned(false);
    setBackgroundPinned(false);
    // The toast is dismissed last. clearShot shows its Undo toast only after this call returns, so
    // that toast survives.
    dismissToast();
}

void EditorModel::selectTool(std::optional<EditorTool> tool) {
    if (isEngaged_) disengageTilt(true);
    // Choosing the tool already chosen closes it. For example, with adjust chosen, selecting
    // adjust again gives no tool.
    setTool(tool == tool_ ? std::nullopt : tool);
    // The border palette closes whenever the resulting tool is not adjust, including when there is
    // no tool.
    if (tool_ != EditorTool::adjust) setShowsBorderPalette(false);
}

// Only these two popovers are closed. The backdrop palette is left as it is.
void EditorModel::dismissPopovers() {
    setShowsBorderPalette(false);
    setIsEditingValue(false);
}

void EditorModel::setLookIndex(qint64 index) {
    const auto count = qint64(Look::all(*services_.myLooks).size());
    // With 5 looks, 7 becomes 4 and -1 becomes 0. With an empty list the upper bound max(-1, 0) is
    // 0, so any index becomes 0.
    setLookIndexValue(std::clamp<qint64>(index, 0, std::max<qint64>(count - 1, 0)));
}

}  // namespace pelmora
