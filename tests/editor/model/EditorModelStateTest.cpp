/*
 * Tests the editor model's own state. It covers starting values, the stored export format, the
 * default look, toasts on arrival, unsaved work, clearing, tool choice, closing popovers and
 * limits on the look index. Every test runs on the shared fixture's manual scheduler and runner,
 * so renders finish only when a test advances the scheduler and runs the runner. That lets a test
 * observe the model both before and after a picture arrives.
 */
#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

using State = EditorModelTest;

TEST_F(State, NewModelHasItsInitialValuesAndStartsNothing) {
    EXPECT_FALSE(model->source());
    EXPECT_FALSE(model->preview());
    EXPECT_EQ(model->settings(), BeautifySettings::standard());
    EXPECT_FALSE(model->savedSettings());
    EXPECT_FALSE(model->hasUnsavedWork());
    EXPECT_FALSE(model->tool());
    EXPECT_EQ(model->mode(), AngleMode::automatic);
    // The stage starts at 1600 by 1000 before any shot is loaded.
    EXPECT_EQ(model->stageSize(), (platform::Size{1600, 1000}));
    EXPECT_EQ(model->fastLane().capacity, 2);
    EXPECT_EQ(model->settledLane().capacity, 1);
    EXPECT_EQ(model->background().cancelledArrival, -1);
    EXPECT_EQ(model->preset(), ExportPreset{});
    EXPECT_EQ(model->format(), ExportFormat::png);
    EXPECT_TRUE(model->appliedLooksIn3D());
    EXPECT_FALSE(model->defaultLookID());
    // Building the model queues nothing on the runner or the scheduler.
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_EQ(scheduler.pending(), 0u);
}

struct FormatCase {
    std::optional<std::string> stored;
    ExportFormat expected;
};

class StoredFormat : public EditorModelTest, public ::testing::WithParamInterface<FormatCase> {};

// Only the exact lowercase "jpeg" gives jpeg. A missing value, "png" and "JPEG" all give png.
// makeModel rebuilds the model so that its constructor reads the stored value.
TEST_P(StoredFormat, OnlyJpegStartsTheModelWithJpeg) {
    if (GetParam().stored) standardDefaults->set("exportFormat", *GetParam().stored);
    makeModel();
    EXPECT_EQ(model->format(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EditorModel, StoredFormat,
                         ::testing::Values(FormatCase{std::nullopt, ExportFormat::png},
                                           FormatCase{"png", ExportFormat::png},
                                           FormatCase{"JPEG", ExportFormat::png},
                                           FormatCase{"jpeg", ExportFormat::jpeg}));

// setFormat writes the default on every call but signals only on a real change. png is already the
// format, so "png" is stored with no signal.
TEST_F(State, WritingTheFormatStoresItEvenWhenUnchanged) {
    QSignalSpy spy(model.get(), &EditorModel::formatChanged);
    model->setFormat(ExportFormat::png);
    EXPECT_EQ(standardDefaults->string("exportFormat"), "png");
    EXPECT_EQ(spy.count(), 0);
    model->setFormat(ExportFormat::jpeg);
    EXPECT_EQ(standardDefaults->string("exportFormat"), "jpeg");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(State, DefaultLookIsReadFromTheApplicationDefaults) {
    // The default look is read from the application defaults, not from the standard ones.
    appDefaults->set("defaultLook", std::string("studio"));
    makeModel();
    EXPECT_EQ(model->defaultLookID(), "studio");
}

TEST_F(State, EqualWriteSignalsNobody) {
    QSignalSpy spy(model.get(), &EditorModel::showsOriginalChanged);
    model->setShowsOriginal(false);
    EXPECT_EQ(spy.count(), 0);
    model->setShowsOriginal(true);
    model->setShowsOriginal(true);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(State, AnArrivalIsAnnouncedOnlyOnceItsPictureIsShown) {
    const auto first = solidImage(64, 40, {200, 210, 220, 255});
    // true asks for a toast, which waits until the preview has been rendered and delivered by the
    // scheduler advance and the runner.
    model->loadShot(first, first, true);
    EXPECT_FALSE(model->toast()) << "announced with nothing on the stage";
    scheduler.advance(1s);
    runner.runAll();
    ASSERT_TRUE(model->preview());
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Screenshot beautified");

    // A second shot while the first is shown: its toast waits for its own picture.
    model->dismissToast();
    const auto second = solidImage(40, 64, {20, 30, 40, 255});
    model->loadShot(second, second, true);
    EXPECT_FALSE(model->toast());
    scheduler.advance(1s);
    runner.runAll();
    EXPECT_TRUE(model->toast());

    // Cleared before its picture came: nothing is said about it later.
    model->loadShot(first, first, true);
    // Clearing before the render is delivered means no toast ever follows for that shot.
    model->clear();
    scheduler.advance(1s);
    runner.runAll();
    EXPECT_FALSE(model->toast());
}

TEST_F(State, LoadedShotOpensItsLookAsTheBaselineWithAToastAndAPreview) {
    QSignalSpy spy(model.get(), &EditorModel::sourceChanged);
    const auto shot = loadShot();
    // The source is the image that was passed in, not another object equal to it.
    EXPECT_TRUE(model->source()->isSameObject(shot));
    EXPECT_EQ(spy.count(), 1);
    // The opened state becomes the baseline for both settings and pins, so nothing counts as
    // unsaved.
    EXPECT_EQ(model->savedSettings(), model->settings());
    EXPECT_EQ(model->savedPins(), model->pins());
    EXPECT_FALSE(model->hasUnsavedWork());
    EXPECT_EQ(model->rawTilt(), model->settings().tilt);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Screenshot beautified");
    EXPECT_TRUE(model->preview());
    EXPECT_TRUE(model->lookThumbnails().hasTask());
    // The padding on stage comes from the look currently chosen.
    const auto look = Look::all(*myLooks)[std::size_t(model->lookIndex())];
    EXPECT_EQ(model->settings().padding, look.padding);
}

TEST_F(State, DefaultLookOpensEveryShot) {
    const auto& looks = Look::builtIn();
    // The test expects built-in look 3 to sit at index 3 of the list that lookIndex counts in.
    appDefaults->set("defaultLook", looks[3].id);
    makeModel();
    loadShot();
    EXPECT_EQ(model->lookIndex(), 3);
}

TEST_F(State, LoadWithoutToastShowsNone) {
    const auto shot = solidImage(300, 200, {1, 2, 3, 255});
    // false asks for no toast, even though a preview is rendered.
    model->loadShot(shot, shot, false);
    EXPECT_FALSE(model->toast());
}

TEST_F(State, UnsavedWorkFollowsTheSettingsButNeverThePins) {
    auto changed = model->settings();
    changed.padding = 0.3;
    model->setSettings(changed);
    // With no shot on stage, edits never count as unsaved work.
    EXPECT_FALSE(model->hasUnsavedWork());   // no shot on stage

    loadShot();
    const auto baseline = model->settings();
    changed = baseline;
    changed.padding += 0.1;
    model->setSettings(changed);
    EXPECT_TRUE(model->hasUnsavedWork());
    // Unsaved work is judged by comparing with the baseline, so writing the baseline back clears
    // it.
    model->setSettings(baseline);
    EXPECT_FALSE(model->hasUnsavedWork());
    model->setBackgroundPinned(true);
    model->setAnglePresetIndex(4);
    // Pin changes never count as unsaved work.
    EXPECT_FALSE(model->hasUnsavedWork());
}

TEST_F(State, ClearTakesTheShotOffAndKeepsTheLook) {
    loadShot();
    model->selectTool(EditorTool::adjust);
    model->setShowsBorderPalette(true);
    model->setAnglePinned(true);
    const auto settings = model->settings();
    const auto lookIndex = model->lookIndex();
    // Everything tied to the shot is reset, as are the tool, the palette and the angle pin. The
    // settings and the look index survive.
    model->clear();
    EXPECT_FALSE(model->source());
    EXPECT_FALSE(model->original());
    EXPECT_FALSE(model->preview());
    EXPECT_FALSE(model->savedSettings());
    EXPECT_FALSE(model->hasUnsavedWork());
    EXPECT_FALSE(model->tool());
    EXPECT_FALSE(model->showsBorderPalette());
    EXPECT_FALSE(model->anglePinned());
    EXPECT_FALSE(model->lookThumbnails().hasTask());
    EXPECT_EQ(model->settings(), settings);
    EXPECT_EQ(model->lookIndex(), lookIndex);
}

// The tool and palette before the choice, the tool chosen, and what the test expects afterwards.
struct ToolCase {
    std::optional<EditorTool> before;
    bool paletteOpen;
    std::optional<EditorTool> chosen;
    std::optional<EditorTool> after;
    bool paletteAfter;
};

class ToolChoice : public EditorModelTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolChoice, ChoosingTheChosenToolClosesItAndOnlyAdjustKeepsTheBorderPalette) {
    const auto& c = GetParam();
    model->selectTool(c.before);
    model->setShowsBorderPalette(c.paletteOpen);
    model->selectTool(c.chosen);
    EXPECT_EQ(model->tool(), c.after);
    EXPECT_EQ(model->showsBorderPalette(), c.paletteAfter);
}

// Choosing the current tool closes it, and so does choosing none. The open border palette survives
// only when adjust is chosen from another tool.
INSTANTIATE_TEST_SUITE_P(
    EditorModel, ToolChoice,
    ::testing::Values(ToolCase{std::nullopt, false, EditorTool::look, EditorTool::look, false},
                      ToolCase{EditorTool::look, false, EditorTool::look, std::nullopt, false},
                      ToolCase{std::nullopt, false, std::nullopt, std::nullopt, false},
                      ToolCase{EditorTool::look, true, EditorTool::adjust, EditorTool::adjust, true},
                      ToolCase{EditorTool::adjust, true, EditorTool::adjust, std::nullopt, false},
                      ToolCase{EditorTool::adjust, true, EditorTool::focus, EditorTool::focus, false}));

TEST_F(State, ChoosingAToolEndsABYHandTiltFirst) {
    // Stands for a tilt by hand in progress, which choosing a tool must end.
    model->setIsEngaged(true);
    model->selectTool(EditorTool::frame);
    EXPECT_FALSE(model->isEngaged());
    EXPECT_EQ(model->tool(), EditorTool::frame);
}

TEST_F(State, DismissingPopoversClosesThePaletteAndTheValueFieldOnly) {
    model->selectTool(EditorTool::adjust);
    model->setShowsBorderPalette(true);
    model->setIsEditingValue(true);
    model->setShowsSaveLook(true);
    // Only the palette and the value field close. The save-look sheet and the tool stay as they
    // were.
    model->dismissPopovers();
    EXPECT_FALSE(model->showsBorderPalette());
    EXPECT_FALSE(model->isEditingValue());
    EXPECT_TRUE(model->showsSaveLook());
    EXPECT_EQ(model->tool(), EditorTool::adjust);
}

TEST_F(State, LookIndexIsHeldWithinTheLookList) {
    // -3 is held at 0 and 1000 at the last index of the look list.
    model->setLookIndex(-3);
    EXPECT_EQ(model->lookIndex(), 0);
    model->setLookIndex(1000);
    EXPECT_EQ(model->lookIndex(), qint64(Look::all(*myLooks).size()) - 1);
}

}  // namespace
}  // namespace pelmora::testing
