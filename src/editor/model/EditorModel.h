#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QObject>

class QColor;

#include "editor/model/BackgroundBooks.h"
#include "editor/model/BackgroundWork.h"
#include "editor/model/EditorGuidance.h"
#include "editor/model/EditorHistory.h"
#include "editor/model/EditorIntake.h"
#include "editor/model/EditorPins.h"
#include "editor/model/EditorServices.h"
#include "editor/model/EditorSnapshot.h"
#include "editor/model/EditorToast.h"
#include "editor/model/ToastLine.h"
#include "editor/model/EditorTool.h"
#include "editor/model/ArrivalOutcome.h"
#include "editor/model/ExportSheetPresenter.h"
#include "editor/model/StageHold.h"
#include "editor/model/StageLandings.h"
#include "intake/PreparedShot.h"
#include "intake/ScreenshotImage.h"
#include "export/OutputFailure.h"
#include "export/OutputRequest.h"
#include "export/ExportFormat.h"
#include "export/ExportPreset.h"
#include "look/AngleMode.h"
#include "look/BeautifySettings.h"
#include "look/SavedLook.h"
#include "look/ScreenshotColors.h"
#include "platform/geometry/Size.h"
#include "platform/image/Image.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "render/LookThumbnails.h"
#include "render/RenderLayout.h"
#include "render/RenderLane.h"
#include "render/RenderRequest.h"

namespace pelmora {

struct Look;

// The one state object behind the editor window: the shot on stage, the composition being
// edited and its baseline, the chosen tool, the pins, undo and redo, the toast, the output
// choices and the two preview render lanes. Views read its properties, redraw on their
// change signals and change it through its operations.
//
// Main thread only. Every property signals only on a real change (images and job handles by
// identity, everything else by value); the toast, the background bookkeeping and the lanes,
// which have no equality, signal on every write. Renders run as background jobs on the task
// runner and come back to the main thread; the settle delay and toast lifetimes are calls of
// the scheduler, cancelled when the model goes.
//
// The operations are spread by concern over EditorModel+<Concern>.cpp. The undo history
// (EditorHistory) and the books of background work (BackgroundBooks) are collaborators the
// model owns and forwards to, their signals passed on as its own; ToastLine times the toasts.
class EditorModel : public QObject {
    Q_OBJECT

    Q_PROPERTY(std::optional<platform::Image> source READ source NOTIFY sourceChanged)
    Q_PROPERTY(std::optional<platform::Image> original READ original NOTIFY originalChanged)
    Q_PROPERTY(std::optional<platform::Image> preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool isRendering READ isRendering NOTIFY isRenderingChanged)
    Q_PROPERTY(std::optional<pelmora::EditorToast> toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(pelmora::EditorGuidance guidance READ guidance NOTIFY guidanceChanged)
    Q_PROPERTY(bool appliedLooksIn3D READ appliedLooksIn3D NOTIFY appliedLooksIn3DChanged)
    Q_PROPERTY(std::optional<pelmora::TiltSettings> tiltBeforeFlat READ tiltBeforeFlat NOTIFY tiltBeforeFlatChanged)
    Q_PROPERTY(bool smallShotTilted READ smallShotTilted NOTIFY smallShotTiltedChanged)
    Q_PROPERTY(pelmora::BeautifySettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(std::optional<pelmora::BeautifySettings> savedSettings READ savedSettings NOTIFY savedSettingsChanged)
    Q_PROPERTY(pelmora::EditorPins savedPins READ savedPins NOTIFY savedPinsChanged)
    Q_PROPERTY(bool hasUnsavedWork READ hasUnsavedWork NOTIFY hasUnsavedWorkChanged)
    Q_PROPERTY(std::optional<pelmora::EditorTool> tool READ tool NOTIFY toolChanged)
    Q_PROPERTY(bool isFocusArmed READ isFocusArmed NOTIFY isFocusArmedChanged)
    Q_PROPERTY(pelmora::AngleMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(qint64 lookIndex READ lookIndex NOTIFY lookIndexChanged)
    Q_PROPERTY(qint64 lookListVersion READ lookListVersion NOTIFY lookListVersionChanged)
    Q_PROPERTY(std::optional<std::string> defaultLookID READ defaultLookID NOTIFY defaultLookIDChanged)
    Q_PROPERTY(bool showsSaveLook READ showsSaveLook NOTIFY showsSaveLookChanged)
    Q_PROPERTY(bool isEngaged READ isEngaged NOTIFY isEngagedChanged)
    Q_PROPERTY(bool isSnapped READ isSnapped NOTIFY isSnappedChanged)
    Q_PROPERTY(bool anglePinned READ anglePinned NOTIFY anglePinnedChanged)
    Q_PROPERTY(bool backgroundPinned READ backgroundPinned NOTIFY backgroundPinnedChanged)
    Q_PROPERTY(qint64 anglePresetIndex READ anglePresetIndex NOTIFY anglePresetIndexChanged)
    Q_PROPERTY(bool anglesMirrored READ anglesMirrored NOTIFY anglesMirroredChanged)
    Q_PROPERTY(qint64 backgroundPresetIndex READ backgroundPresetIndex NOTIFY backgroundPresetIndexChanged)
    Q_PROPERTY(bool isEditingValue READ isEditingValue NOTIFY isEditingValueChanged)
    Q_PROPERTY(bool showsBorderPalette READ showsBorderPalette NOTIFY showsBorderPaletteChanged)
    Q_PROPERTY(bool showsBackdropPalette READ showsBackdropPalette NOTIFY showsBackdropPaletteChanged)
    Q_PROPERTY(bool showsOriginal READ showsOriginal NOTIFY showsOriginalChanged)
    Q_PROPERTY(std::optional<std::string> sourceName READ sourceName NOTIFY sourceNameChanged)
    Q_PROPERTY(pelmora::ExportPreset preset READ preset NOTIFY presetChanged)
    Q_PROPERTY(pelmora::ExportFormat format READ format NOTIFY formatChanged)
    Q_PROPERTY(pelmora::TiltSettings rawTilt READ rawTilt NOTIFY rawTiltChanged)
    Q_PROPERTY(pelmora::TiltSettings tiltBeforeEngaging READ tiltBeforeEngaging NOTIFY tiltBeforeEngagingChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(pelmora::EditorPins committedPins READ committedPins NOTIFY committedPinsChanged)
    Q_PROPERTY(bool isGestureHeld READ isGestureHeld NOTIFY isGestureHeldChanged)
    Q_PROPERTY(double scrolledSinceStep READ scrolledSinceStep NOTIFY scrolledSinceStepChanged)
    Q_PROPERTY(qint64 renderGeneration READ renderGeneration NOTIFY renderGenerationChanged)
    Q_PROPERTY(qint64 shownGeneration READ shownGeneration NOTIFY shownGenerationChanged)
    Q_PROPERTY(pelmora::platform::Size stageSize READ stageSize NOTIFY stageSizeValueChanged)

public:
    using SteadyTime = platform::Clock::SteadyTime;

    using PreviewRenderer = EditorServices::PreviewRenderer;
    using Services = EditorServices;

    // The two preview lanes.
    enum class Lane { fast, settled };

    // Every field takes its initial value; three are read from the defaults: the 3D
    // preference, the default look and the export format. Renders and shows nothing.
    explicit EditorModel(QObject* parent = nullptr);
    explicit EditorModel(Services services, QObject* parent = nullptr);
    ~EditorModel() override;

    static constexpr double smallShotWidth = 400;   // narrower shots open flat
    static constexpr std::size_t historyLimit = EditorHistory::stepLimit;
    static constexpr auto settleDelay = std::chrono::milliseconds(140);
    static constexpr auto coalescingWindow = EditorHistory::coalescingWindow;

    // ---- Fields, in the order of the design ----
    const std::optional<platform::Image>& source() const { return source_; }
    const std::optional<platform::Image>& original() const { return original_; }
    const std::optional<platform::Image>& preview() const { return preview_; }
    LookThumbnails& lookThumbnails() const { return *lookThumbnails_; }
    bool isRendering() const { return isRendering_; }
    const std::optional<EditorToast>& toast() const { return toast_; }
    const EditorGuidance& guidance() const { return guidance_; }
    bool appliedLooksIn3D() const { return appliedLooksIn3D_; }
    const std::optional<TiltSettings>& tiltBeforeFlat() const { return tiltBeforeFlat_; }
    bool smallShotTilted() const { return smallShotTilted_; }
    const BeautifySettings& settings() const { return settings_; }
    const std::optional<BeautifySettings>& savedSettings() const { return savedSettings_; }
    const EditorPins& savedPins() const { return savedPins_; }
    bool hasUnsavedWork() const { return hasUnsavedWork_; }
    std::optional<EditorTool> tool() const { return tool_; }
    bool isFocusArmed() const { return isFocusArmed_; }
    AngleMode mode() const { return mode_; }
    qint64 lookIndex() const { return lookIndex_; }
    qint64 lookListVersion() const { return lookListVersion_; }
    const std::optional<std::string>& defaultLookID() const { return defaultLookID_; }
    bool showsSaveLook() const { return showsSaveLook_; }
    bool isEngaged() const { return isEngaged_; }
    bool isSnapped() const { return isSnapped_; }
    bool anglePinned() const { return anglePinned_; }
    bool backgroundPinned() const { return backgroundPinned_; }
    qint64 anglePresetIndex() const { return anglePresetIndex_; }
    bool anglesMirrored() const { return anglesMirrored_; }
    qint64 backgroundPresetIndex() const { return backgroundPresetIndex_; }
    bool isEditingValue() const { return isEditingValue_; }
    bool showsBorderPalette() const { return showsBorderPalette_; }
    bool showsBackdropPalette() const { return showsBackdropPalette_; }
    bool showsOriginal() const { return showsOriginal_; }
    const std::optional<std::string>& sourceName() const { return sourceName_; }
    const ExportPreset& preset() const { return preset_; }
    const BackgroundWork& background() const { return books_.work(); }
    ExportFormat format() const { return format_; }
    const TiltSettings& rawTilt() const { return rawTilt_; }
    const TiltSettings& tiltBeforeEngaging() const { return tiltBeforeEngaging_; }
    const std::vector<EditorSnapshot>& undoStack() const { return history_.undoStack(); }
    const std::vector<EditorSnapshot>& redoStack() const { return history_.redoStack(); }
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    const EditorPins& committedPins() const { return history_.committedPins(); }
    // None stands for the distant past: the history step is closed.
    const std::optional<SteadyTime>& lastHistoryRecord() const { return history_.lastRecord(); }
    bool isGestureHeld() const { return history_.isGestureHeld(); }
    bool isApplyingHistory() const { return history_.isApplying(); }
    double scrolledSinceStep() const { return scrolledSinceStep_; }
    const std::optional<SteadyTime>& lastScrollAt() const { return lastScrollAt_; }
    const RenderLane& fastLane() const { return fastLane_; }
    const RenderLane& settledLane() const { return settledLane_; }
    qint64 renderGeneration() const { return renderGeneration_; }
    qint64 shownGeneration() const { return shownGeneration_; }
    platform::Size stageSize() const { return stageSize_; }
    // Whether the settle call is still to come.
    bool isSettlePending() const { return settleTask_ && settleTask_->isPending(); }

    // ---- Setters of the plain fields: each signals only on a real change ----
    void setGuidance(const EditorGuidance& value);
    void setAppliedLooksIn3D(bool value);
    void setTiltBeforeFlat(const std::optional<TiltSettings>& value);
    void setSmallShotTilted(bool value);
    // Passes the history hook first and brings hasUnsavedWork up to date after.
    void setSettings(const BeautifySettings& value);
    void setSavedSettings(const std::optional<BeautifySettings>& value);
    void setSavedPins(const EditorPins& value);
    void setIsFocusArmed(bool value);
    void setMode(AngleMode value);
    void setLookListVersion(qint64 value);
    void setDefaultLookID(const std::optional<std::string>& value);
    void setShowsSaveLook(bool value);
    void setIsEngaged(bool value);
    void setIsSnapped(bool value);
    void setAnglePinned(bool value);
    void setBackgroundPinned(bool value);
    void setAnglePresetIndex(qint64 value);
    void setAnglesMirrored(bool value);
    void setBackgroundPresetIndex(qint64 value);
    void setIsEditingValue(bool value);
    void setShowsBorderPalette(bool value);
    void setShowsBackdropPalette(bool value);
    void setShowsOriginal(bool value);
    void setSourceName(const std::optional<std::string>& value);
    void setPreset(const ExportPreset& value);
    // Also stores the choice as the standard default "exportFormat", even when unchanged.
    void setFormat(ExportFormat value);
    void setRawTilt(const TiltSettings& value);
    void setTiltBeforeEngaging(const TiltSettings& value);
    void setScrolledSinceStep(double value);
    void setLastScrollAt(const std::optional<SteadyTime>& value);
    // Changes the background bookkeeping in place; always signals.
    void changeBackground(const std::function<void(BackgroundWork&)>& change);

    // ---- The model as a whole (EditorModel.cpp) ----
    // Puts a shot on the stage with its opening look, as the new baseline with no history.
    void loadShot(const platform::Image& original, const platform::Image& source, bool showsToast);
    // Takes the shot off the stage; renders still running are refused when they finish.
    void clear();
    // Chooses a tool; choosing the chosen tool again, or none, closes its panel.
    void selectTool(std::optional<EditorTool> tool);
    void dismissPopovers();
    // Stores the index held within Look::all().
    void setLookIndex(qint64 index);
    void updateUnsavedWork();

    // ---- Preview render scheduling (EditorModel+Render.cpp) ----
    // Renders the current composition at once on the fast lane and, at once or after the
    // settle delay, at a larger size on the settled lane.
    void scheduleRender(bool settleLater, bool quick);
    // Renders the current composition once at the quick size and drops it, so that the
    // first move of a tilt by hand finds the memory of its render ready.
    void prepareQuickRenders();
    // The stage's size in device pixels; a real change re-renders.
    void stageSizeChanged(platform::Size size);
    void launchRender(const RenderRequest& request, Lane lane);
    void finishRender(const RenderRequest& request, Lane lane, std::optional<platform::Image> image);

    // ---- Toasts (EditorModel+Toast.cpp) ----
    // Goes by itself after 1.6 s, or 6 s with an action, counted from when it is on screen.
    // A toast with an action replaces any toast. While an "Undo" that is the way back to
    // replaced work is up, a toast without an action is dropped, unless it tells of a
    // failure: that waits and comes up after it (see ToastLine). Any other toast is replaced
    // by the next.
    void showToast(EditorToast toast);
    // A toast of the text, unless a toast with an action is on screen or waiting to be: the
    // text is then dropped.
    void showPlainToast(std::string text);
    // Takes the toast on screen away; the first failure waiting comes up.
    void dismissToast();

    // ---- Undo and redo (EditorModel+History.cpp, kept by EditorHistory) ----
    // Runs before every write of the settings: opens a step or joins the current one.
    void recordHistory(const BeautifySettings& old, const BeautifySettings& next);
    void undo();
    void redo();
    // Closes the current step, so the next change opens a new one.
    void commitHistoryStep();
    // Until the next commit, all changes make one step.
    void beginGesture();
    void clearHistory();
    void updateHistoryFlags();
    void applySnapshot(const EditorSnapshot& step);

    // ---- 3D and flat looks (EditorModel+Depth.cpp) ----
    // The standard default "looksIn3D"; true when absent or not a Boolean.
    bool storedLooksIn3D() const;
    bool looksShownFlat() const;
    void turnOn3DForTilt(const TiltSettings& tilt);
    void syncLooksIn3D();

    // ---- Looks and pins (EditorModel+Looks.cpp) ----
    EditorPins pins() const;
    void setPins(const EditorPins& value);
    void unpin();
    void applyLook(qint64 index, bool announce);

    // ---- Habits (EditorModel+Habits.cpp) ----
    std::optional<std::string> lookHabit() const;
    void applyFrameHabit(qint64 index);
    void announceHabits(qint64 index, bool fromHabit);
    // After an output of the stage: remembers its look and frame. Outputs of the shot
    // already recorded replace its entry, so only different shots can make a habit.
    void recordHabits();
    FrameStyle frameHabit() const;
    // Appends to the string list under the key, keeping the last three.
    void pushRecent(const std::string& value, const std::string& key, bool replaceLast);
    // Writes the string under the key unless it is there already; whether it wrote.
    bool storeIfChanged(const std::string& value, const std::string& key);
    static constexpr std::size_t habitLength = 3;

    // ---- Tips (EditorModel+Tips.cpp) ----
    void startTips();
    // The editor window came on screen: a waiting walkthrough starts.
    void editorDidAppear();
    // The editor window left the screen: with keep a showing walkthrough waits to start
    // again, without it a waiting one is dropped.
    void editorDidDisappear(bool keep);
    // The three callouts of the next walkthrough; moves the rotation on ("tip.next").
    std::vector<EditorTip> nextTips();
    static constexpr auto tipInterval = std::chrono::seconds(5);

    // ---- Focus area (EditorModel+Focus.cpp) ----
    // The end of an on-stage drag: closes its undo step (the panels' name for the commit).
    void endGesture();
    // The layout of the shot on stage at scale 1; none without a usable shot.
    std::optional<RenderLayout> currentLayout() const;
    void setFocusEnabled(bool on);
    void setFocusLevel(FocusSettings::Level level);
    // Moves the area's centre (fractions of the shot); live while a drag is under way.
    void setFocusArea(double x, double y, bool live);
    // An area drawn or reshaped, or a new shape; a circle is made round on screen.
    void setFocus(FocusSettings focus, bool live);
    void setFocusShape(FocusSettings::Shape shape);
    void scaleFocus(double factor);
    // Strength 0, the area kept for later.
    void clearFocus();

    // ---- Saved looks and the default look (EditorModel+MyLooks.cpp) ----
    // A saved look of what is on stage, based on the current look.
    SavedLook makeSavedLook(const std::string& id, const std::string& name) const;
    // One line, trimmed, without control characters, at most 30 characters; may be empty.
    static std::string cleanLookName(const std::string& text);
    static constexpr int lookNameLimit = 30;
    std::string suggestedLookName() const;
    bool matchesSavedLook(const SavedLook& look) const;
    // Saves the stage as a new look, or in place of the look with the id; false when the
    // name cleans to nothing or a new look would pass the limit.
    bool saveLook(const std::string& name, const std::optional<std::string>& replacing = std::nullopt);
    void updateSavedLook(const std::string& id);
    void renameSavedLook(const std::string& id, const std::string& name);
    void deleteSavedLook(const std::string& id);
    void looksChanged();
    // Opens the looks tool and, a moment later, the save-look popover.
    void showSaveLook();
    static constexpr auto saveLookDelay = std::chrono::milliseconds(120);
    bool isDefaultLook() const;
    void makeDefaultLook();

    // ---- What the looks panel reaches through the model (EditorModel+LooksPanel.cpp) ----
    // The saved-looks store, the application defaults and the alerts the model was made with,
    // so the panel reads and asks through the same services as the model.
    MyLooks& myLooks() const;
    platform::Defaults& appDefaultsStore() const;
    platform::Alerts& alerts() const;
    // ---- end of what the looks panel reaches ----

    // ---- Tilt (EditorModel+Tilt.cpp) ----
    void disengageTilt(bool keep);

    // ---- Looks, presets and pins (EditorModel+Looks.cpp, +Presets.cpp, +Pins.cpp) ----
    // The entry of Look::all() at lookIndex, the index held within the list.
    Look currentLook() const;
    // Steps to the next or previous look of Look::all(), wrapping at both ends.
    void stepLook(bool backward);
    // Chooses a row of BackgroundPreset::all() and pins it; the pinned row again lets the
    // colour follow the look. An index outside the table does nothing.
    void chooseBackdrop(qint64 index);
    // Steps through BackgroundPreset::featured(), wrapping at both ends.
    void stepBackdrop(bool backward);
    void letColourFollowLook();
    void pinBackdrop(const Background& background, qint64 index);
    void unpinBackdrop(const Background& background);
    // Chooses one of the six angle presets (mirrored while anglesMirrored) and pins it; the
    // pinned preset still applied again lets the angle follow the look. Other indexes do nothing.
    void chooseAnglePreset(qint64 index);
    // Whether the preset was chosen last and its angle is exactly the one shown.
    bool isAnglePresetApplied(qint64 index) const;
    void toggleAnglesMirrored();
    void pinAnglePreset(qint64 index, const TiltSettings& tilt);
    void letAngleFollowLook();
    // Back to the settings and pins of the last load or output.
    void resetToStart();

    // ---- Adjustments and border (EditorModel+Adjustments.cpp) ----
    // Whether padding, corners, shadow, light or border differ from the current look's.
    bool adjustmentsDifferFromLook() const;
    // Puts those five back to the current look's as one undo step.
    void resetAdjustments();
    // Held within 0...0.12 (not finite: 0); a border that comes into being gets a colour
    // that stands out against the backdrop.
    void setBorderWidth(double width);
    // A chosen colour ends edge matching; an invalid colour does nothing.
    void setBorderColor(const QColor& color);
    void setBorderMatchesEdge(bool on);

    // ---- Scroll stepping and frames (EditorModel+Scroll.cpp) ----
    // One vertical scroll event in scroll units (a wheel notch is 10), by the chosen tool.
    // A delta that is not a finite number is ignored.
    void handleScroll(double delta, bool isMomentum);
    // Whole steps of 10 units accumulated from the deltas of one gesture; none while no
    // whole step is reached and for momentum events.
    std::optional<qint64> scrollSteps(bool isMomentum, double delta);
    // Space (forward) and Shift-Space (backward), by the chosen tool.
    void stepWithinTool(bool backward);
    // Whether Space steps through the looks: with no tool, or one without steps of its own.
    bool spaceStepsLooks() const;
    void stepFrame(bool forward);
    // Sets the frame style as its own undo step and names it in a toast.
    void chooseFrame(FrameStyle style);

    // ---- Tilting by hand (EditorModel+Tilt.cpp) ----
    // Starts a by-hand tilt; only with the angle tool and not while engaged.
    void engageTilt();
    // One pointer motion while engaged, in pointer units; fine with Alt, roll with Shift.
    void moveTilt(double dx, double dy, bool fine, bool roll);
    // Shapes a raw angle by the mode and shows it.
    void applyTilt(const TiltSettings& raw);
    // Reshapes the hand-made angle by the new mode and names the mode in a toast.
    void setAngleMode(AngleMode mode);

    // ---- Usage signals (EditorModel+Analytics.cpp) ----
    // Sends "core_action" with the action through the send rule; nothing without analytics.
    void sendCoreAction(const char* action);

    // ---- Intake, outputs and unsaved work ----
    // (EditorModel+Intake.cpp, +Output.cpp, +QuickSave.cpp, +UnsavedWork.cpp)

    // What intake, outputs and unsaved work hand around (EditorIntake.h).
    using DiscardChoice = pelmora::DiscardChoice;
    using StageSnapshot = pelmora::StageSnapshot;
    using LoadedImage = pelmora::LoadedImage;
    using ImageLoader = pelmora::ImageLoader;
    using OutputDone = pelmora::OutputDone;
    using OutputWork = pelmora::OutputWork;

    static constexpr const char* openReason = "Opening another screenshot will lose them.";
    static constexpr const char* pasteReason = "Pasting another image will lose them.";
    static constexpr const char* dropReason = "Dropping in another screenshot will lose them.";
    static constexpr const char* clearReason = "Clearing it will lose them.";
    static constexpr const char* closeReason = "Closing the editor will lose them.";
    static constexpr const char* quitReason = "Quitting will lose them.";
    static constexpr const char* openedReplacedText = "The image you opened replaced your latest edits";
    static constexpr const char* newScreenshotReplacedText =
        "New screenshot replaced the one you were editing";

    // Intake (EditorModel+Intake.cpp).
    // Where the open dialog was last used, kept in the standard store.
    static constexpr const char* openFolderKey = "openImageFolder";
    void open();
    // False when nothing was taken in (nothing readable, or the user kept the stage).
    bool paste(const platform::Pasteboard& pasteboard);
    void loadImage(const ScreenshotImage::Pasted& pasted);
    std::int64_t nextArrival();
    // Prepares an arrival in the background and hands its outcome to `done` on the main
    // thread. With `newNumber` set a fresh arrival number is taken and `number` ignored.
    void prepareShot(std::int64_t number, bool newNumber, ImageLoader loader,
                     std::function<void(ArrivalOutcome)> done);
    // The decoded image and name of a pasted item, within the limits; any thread.
    static std::optional<LoadedImage> decodeImage(const ScreenshotImage::Pasted& pasted);
    void finishArrival(ArrivalOutcome outcome, const ScreenshotImage::Pasted& pasted,
                       const std::optional<platform::Image>& capturedSource,
                       const BeautifySettings& capturedSettings);
    void cancelArrivals();
    // The standard default "balanceEdges"; true when absent or not a Boolean.
    bool storedBalanceEdges() const;

    // Unsaved-work safety (EditorModel+UnsavedWork.cpp).
    bool confirmDiscard(const std::string& reason);
    // Whether the unsaved-work question is up, waiting for its answer: a quit request then
    // asks nothing more, since that question decides.
    bool isAskingToDiscard() const { return askingToDiscard_; }
    bool isWorkAtRisk() const;
    // Keeps the replaced stage for "Undo" when its work is at risk, or was when the shot came
    // (`cameOverWorkAtRisk`): an export started since covers the work but is no way back to it.
    void loadNewerShot(const PreparedShot& shot, const std::optional<std::string>& name,
                       const std::string& text, bool cameOverWorkAtRisk = false);
    void clearShot();
    void restoreEarlierShot(const StageSnapshot& snapshot);
    std::optional<StageSnapshot> makeStageSnapshot() const;
    void applyStageSnapshot(const StageSnapshot& snapshot);

    // Copy and export (EditorModel+Output.cpp).
    // The request of an output of the stage at this size and format; none without a shot.
    std::optional<OutputRequest> outputRequest(const ExportPreset& preset, ExportFormat format) const;
    void copy(const ExportPreset& preset, bool countsForHabits);
    // Renders and copies on the calling (main) thread.
    void copyNow(platform::Pasteboard& pasteboard);
    void exportImage();
    void startOutput(const OutputRequest& request, const EditorPins& pins, OutputWork work);
    void finishOutput(const QUuid& id);
    void failOutput(const OutputFailure& failure, const QUuid& id);
    static std::string outputFailureMessage(const OutputFailure& failure);
    // Calls `replyTerminateNow` at once when no output is pending, else when the last ends.
    void replyToTerminate(std::function<void()> replyTerminateNow);
    void rememberQuickSaveFolder(const std::filesystem::path& folder);
    std::optional<platform::Size> outputPixelSize(const ExportPreset& preset) const;
    // The finished image at the shot's own size as PNG bytes; none when the render fails.
    // Touches no model state; any thread.
    static std::optional<std::vector<std::uint8_t>> renderFeedbackShot(const platform::Image& source,
                                                                       const BeautifySettings& settings);
    void revealInFinder(const std::filesystem::path& file);
    // The pins an output in progress will make the baseline.
    const std::map<QUuid, EditorPins>& outputPins() const { return books_.outputPins(); }

    // Holding the stage (EditorModel+StageHold.cpp, kept by StageHold): while the export sheet
    // or the unsaved-work question is up, what would replace the stage waits until they close,
    // and after the sheet's Save… until the export's answer has been seen. Of arrivals that
    // wait, only the newest keeps its picture.
    [[nodiscard]] StageHold::Guard holdStage();
    bool isStageHeld() const { return landings_.hold().isHeld(); }
    // How many landings wait for the stage.
    std::size_t landingsWaiting() const { return landings_.hold().waiting(); }
    // Runs `landing` once the stage is free, after what waits before it (now, when nothing does).
    void whenStageFree(std::function<void()> landing);

    // Quick save (EditorModel+QuickSave.cpp).
    std::filesystem::path quickSaveFolder() const;
    void quickSave();
    static constexpr int quickSaveTries = 999;

    // ---- The views' reach into the model's services (EditorModel+Services.cpp) ----
    // The standard defaults store the model follows for "looksIn3D"; the bar's 3D toggle
    // writes the preference there.
    platform::Defaults& standardDefaults() const;
    // ---- end of the views' reach ----

    // ---- Frame pictures ----
    // The runner that background pictures of the shot (look and frame thumbnails) use.
    platform::TaskRunner& thumbnailRunner() const { return *services_.thumbnailRunner; }
    // ---- end of frame pictures ----

signals:
    void sourceChanged();
    void originalChanged();
    void previewChanged();
    void isRenderingChanged();
    void toastChanged();
    void guidanceChanged();
    void appliedLooksIn3DChanged();
    void tiltBeforeFlatChanged();
    void smallShotTiltedChanged();
    void settingsChanged();
    void savedSettingsChanged();
    void savedPinsChanged();
    void hasUnsavedWorkChanged();
    void toolChanged();
    void isFocusArmedChanged();
    void modeChanged();
    void lookIndexChanged();
    void lookListVersionChanged();
    void defaultLookIDChanged();
    void showsSaveLookChanged();
    void isEngagedChanged();
    void isSnappedChanged();
    void anglePinnedChanged();
    void backgroundPinnedChanged();
    void anglePresetIndexChanged();
    void anglesMirroredChanged();
    void backgroundPresetIndexChanged();
    void isEditingValueChanged();
    void showsBorderPaletteChanged();
    void showsBackdropPaletteChanged();
    void showsOriginalChanged();
    void sourceNameChanged();
    void presetChanged();
    void backgroundChanged();
    void formatChanged();
    void rawTiltChanged();
    void tiltBeforeEngagingChanged();
    void undoStackChanged();
    void redoStackChanged();
    void canUndoChanged();
    void canRedoChanged();
    void committedPinsChanged();
    void isGestureHeldChanged();
    void scrolledSinceStepChanged();
    void fastLaneChanged();
    void settledLaneChanged();
    void renderGenerationChanged();
    void shownGenerationChanged();
    // The stored stage size changed (stageSizeChanged() is the stage's report to the model).
    void stageSizeValueChanged();

private:
    void setSource(const std::optional<platform::Image>& value);
    void setOriginal(const std::optional<platform::Image>& value);
    void setPreview(const std::optional<platform::Image>& value);
    void setIsRendering(bool value);
    void setToast(std::optional<EditorToast> value);
    void setHasUnsavedWork(bool value);
    void setTool(std::optional<EditorTool> value);
    void setLookIndexValue(qint64 value);
    void setShownGeneration(qint64 value);
    void purgeRenderCache();
    RenderLane& lane(Lane which);
    void changeLane(Lane which, const std::function<void(RenderLane&)>& change);
    void startRenderJob(const RenderRequest& request, Lane lane);

    Services services_;

    std::optional<platform::Image> source_;
    std::optional<platform::Image> original_;
    std::optional<platform::Image> preview_;
    LookThumbnails* lookThumbnails_ = nullptr;   // a child, made with the model
    bool isRendering_ = false;
    std::optional<EditorToast> toast_;
    ToastLine toasts_{[this](std::optional<EditorToast> toast) { setToast(std::move(toast)); },
                      services_.toastLifetimeScale};
    EditorGuidance guidance_;
    bool appliedLooksIn3D_ = true;
    std::optional<TiltSettings> tiltBeforeFlat_;
    bool smallShotTilted_ = false;
    QMetaObject::Connection defaultsObserver_;
    BeautifySettings settings_ = BeautifySettings::standard();
    std::optional<BeautifySettings> savedSettings_;
    EditorPins savedPins_;
    bool hasUnsavedWork_ = false;
    bool askingToDiscard_ = false;
    std::optional<EditorTool> tool_;
    bool isFocusArmed_ = false;
    AngleMode mode_ = AngleMode::automatic;
    qint64 lookIndex_ = 0;
    qint64 lookListVersion_ = 0;
    std::optional<std::string> defaultLookID_;
    bool showsSaveLook_ = false;
    bool isEngaged_ = false;
    bool isSnapped_ = false;
    bool anglePinned_ = false;
    bool backgroundPinned_ = false;
    qint64 anglePresetIndex_ = 0;
    bool anglesMirrored_ = false;
    qint64 backgroundPresetIndex_ = 0;
    bool isEditingValue_ = false;
    bool showsBorderPalette_ = false;
    bool showsBackdropPalette_ = false;
    bool showsOriginal_ = false;
    std::optional<std::string> sourceName_;
    ExportPreset preset_;
    ExportFormat format_ = ExportFormat::png;
    TiltSettings rawTilt_;
    TiltSettings tiltBeforeEngaging_;
    EditorHistory history_;
    double scrolledSinceStep_ = 0;
    std::optional<SteadyTime> lastScrollAt_;
    std::optional<platform::ScheduledCall> settleTask_;
    RenderLane fastLane_{2, 0, std::nullopt};
    RenderLane settledLane_{1, 0, std::nullopt};
    qint64 renderGeneration_ = 0;
    qint64 shownGeneration_ = 0;
    platform::Size stageSize_{1600, 1000};

    // The colours of the shot on stage, measured once when it is loaded, for the looks.
    std::optional<ScreenshotColors> sourceColors_;

    // ---- Intake, outputs and unsaved work ----
    void finishCopy(const EncodedOutput& output, const OutputRequest& request, const EditorPins& pins,
                    bool countsForHabits, platform::Pasteboard& pasteboard);
    // The shot, look and pins the export sheet shows, captured when it opens: what its Save…
    // writes and its Copy copies, whatever is on the stage by then.
    struct SheetShot {
        std::optional<platform::Image> source;
        BeautifySettings settings;
        EditorPins pins;
    };
    void startCopy(const OutputRequest& request, const EditorPins& pins, bool countsForHabits);
    // `held` is the sheet's hold on the stage: kept until the export's answer has been seen
    // when something waits for the stage, else let go as the sheet ends.
    void saveFromSheet(const ExportSheetEnd& end, const SheetShot& shot, StageHold::Guard held);
    void startExport(const std::filesystem::path& file, const SheetShot& shot,
                     std::shared_ptr<StageHold::Guard> untilAnswered);
    // Hands an arrival's outcome to `land` once the stage is free, judged again by the arrival
    // numbers then.
    void landArrival(std::int64_t number, ArrivalOutcome outcome, std::function<void(ArrivalOutcome)> land);
    // Moves the baselines to a finished output of the shot still on stage, with the toast.
    bool landOutput(const OutputRequest& request, const EditorPins& pins);
    void showRevealToast(const std::string& text, const std::filesystem::path& file,
                         std::shared_ptr<void> keptWhileSaid = nullptr);
    void showUndoToast(const std::string& text, StageSnapshot snapshot);
    // A shot landing on the emptied stage ends the offer to bring back what was cleared: the
    // stage is no longer empty, and that Undo would replace the newcomer without a way back.
    void endOfferOfClearedStage();
    // The folder of the file last chosen in the export's save dialog, where the next one
    // starts; kept for the session only.
    std::optional<std::filesystem::path> lastExportFolder_;
    // Arrivals, copies and outputs in progress, with the pins each output will make the baseline.
    BackgroundBooks books_;
    // What waits for the stage, released one landing a turn of the main loop.
    StageLandings landings_{[runner = services_.runner](std::function<void()> call) {
                                runner->onMain(nullptr, std::move(call));
                            },
                            books_};
    // The newest arrival came while the stage was held: it is not for a closing editor.
    bool newestArrivalCameHeld_ = false;

    // ---- Tips, saved looks and habits ----
    // Calls on the scheduler hold this weakly: a model that has gone ends them.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Raised with every shot put on stage, and the number of the shot last recorded; the
    // model's own and never stored, so a relaunch starts afresh.
    qint64 habitShotNumber_ = 0;
    std::optional<qint64> lastRecordedShot_;

    void continueTips(std::int64_t walkthrough, std::vector<std::optional<EditorTip>> steps);
};

}  // namespace pelmora
