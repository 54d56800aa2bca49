/*
 * Checks how the editor model follows the "looksIn3D" preference when another writer changes it,
 * and how a tilt turns 3D back on. The fixture writes the preference into the in-memory standard
 * defaults and then pumps the event loop, so the model's notification runs before the test looks.
 * Turning 3D off flattens the stage tilt to flatAngle and keeps the earlier angle in
 * tiltBeforeFlat. Turning it back on restores that angle and empties tiltBeforeFlat. Small shots,
 * shots with no stage and unsaved work are checked separately.
 */
#include <QCoreApplication>
#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

// The tilt every test compares against while looks are shown flat.
constexpr TiltSettings flatAngle{0, 0, 0, 2.2};

class Depth : public EditorModelTest {
protected:
    // Another writer of the preference (the settings window); its change notification comes
    // from the event loop.
    void storeLooksIn3D(bool on) {
        standardDefaults->set("looksIn3D", on);
        // Without this the notification has not been delivered yet, and the expectations would
        // still see the state from before the write.
        QCoreApplication::processEvents();
    }

    void tilt(TiltSettings angle) {
        auto settings = model->settings();
        settings.tilt = angle;
        // The tilt goes in through setSettings like any other edit, so the model takes it as the
        // stage's own angle.
        model->setSettings(settings);
    }
};

TEST_F(Depth, StageFollows3DFromAnotherWriterAndBringsBackTheTiltItFlattened) {
    loadShot();
    const TiltSettings angle{14, -6, 0, 2};
    tilt(angle);
    // After flattening, both settings().tilt and rawTilt read flatAngle, {14, -6, 0, 2} is kept in
    // tiltBeforeFlat, and the toast reads "Flat".
    storeLooksIn3D(false);
    EXPECT_FALSE(model->appliedLooksIn3D());
    EXPECT_EQ(model->settings().tilt, flatAngle);
    EXPECT_EQ(model->rawTilt(), flatAngle);
    EXPECT_EQ(model->tiltBeforeFlat(), angle);
    EXPECT_EQ(model->toast()->text, "Flat");

    // Turning 3D back on restores exactly the kept angle and leaves nothing kept.
    storeLooksIn3D(true);
    EXPECT_EQ(model->settings().tilt, angle);
    EXPECT_FALSE(model->tiltBeforeFlat());
    EXPECT_EQ(model->toast()->text, "3D on");
}

TEST_F(Depth, ChangeOfAnotherDefaultLeavesTheStageAlone) {
    loadShot();
    const auto settings = model->settings();
    // A write under another key must not be taken for the 3D switch. The toast may be absent, so
    // toast() is tested before its text is read.
    standardDefaults->set("exportFormat", std::string("jpeg"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->settings(), settings);
    EXPECT_FALSE(model->toast() && model->toast()->text == "Flat");
}

TEST_F(Depth, FlatAngleOnStageComesBackAsTheLooksAngleInThreeD) {
    loadShot();
    tilt(flatAngle);
    storeLooksIn3D(false);
    // The stage was already flat, so there is no angle to keep.
    EXPECT_FALSE(model->tiltBeforeFlat());
    storeLooksIn3D(true);
    auto expected = Look::all(*myLooks)[std::size_t(model->lookIndex())].tilt;
    // When the chosen look's own tilt is flat, the test expects {-10, 8, 0.6, 2.2} instead, so 3D
    // never comes back showing a flat stage.
    if (expected == flatAngle) expected = {-10, 8, 0.6, 2.2};
    EXPECT_EQ(model->settings().tilt, expected);
}

TEST_F(Depth, SwitchWithNothingUnsavedLeavesNothingUnsaved) {
    loadShot();
    storeLooksIn3D(false);
    EXPECT_FALSE(model->hasUnsavedWork());
    storeLooksIn3D(true);
    // The switch changes the tilt but must not leave unsaved work behind when there was none.
    EXPECT_FALSE(model->hasUnsavedWork());
}

TEST_F(Depth, SwitchWithUnsavedWorkKeepsItUnsavedAndTheBaseline) {
    loadShot();
    auto edited = model->settings();
    // A padding edit of 0.05 creates unsaved work before the switch. The switch must keep that
    // work unsaved and leave savedSettings unchanged.
    edited.padding += 0.05;
    model->setSettings(edited);
    const auto baseline = model->savedSettings();
    storeLooksIn3D(false);
    EXPECT_TRUE(model->hasUnsavedWork());
    EXPECT_EQ(model->savedSettings(), baseline);
}

TEST_F(Depth, WithoutAShotTheSwitchOnlyRecordsThePreference) {
    // Counts toasts to show that none is raised when there is no shot.
    QSignalSpy toasts(model.get(), &EditorModel::toastChanged);
    storeLooksIn3D(false);
    EXPECT_FALSE(model->appliedLooksIn3D());
    EXPECT_EQ(toasts.count(), 0);
    EXPECT_FALSE(model->lookThumbnails().hasTask());
}

TEST_F(Depth, NonBooleanPreferenceCountsAsThreeD) {
    // The string "no" is not a bool, and the model reads it as 3D on, both stored and applied.
    // makeModel rebuilds the model so that its constructor reads the value.
    standardDefaults->set("looksIn3D", std::string("no"));
    makeModel();
    EXPECT_TRUE(model->storedLooksIn3D());
    EXPECT_TRUE(model->appliedLooksIn3D());
}

struct WidthCase {
    int width;
    bool flat;
};

class SmallShots : public Depth, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(SmallShots, ShotsUnderFourHundredPixelsWideOpenFlatInThreeD) {
    // The height is fixed at 900, so only the width decides. 399 opens flat and 400 does not,
    // which puts the boundary between them.
    loadShot(GetParam().width, 900);
    EXPECT_EQ(model->looksShownFlat(), GetParam().flat);
    EXPECT_EQ(model->settings().tilt == flatAngle, GetParam().flat);
}

INSTANTIATE_TEST_SUITE_P(EditorModel, SmallShots,
                         ::testing::Values(WidthCase{399, true}, WidthCase{400, false}));

TEST_F(Depth, TiltingASmallShotMarksItTiltedOnce) {
    loadShot(300, 200);
    QSignalSpy spy(model.get(), &EditorModel::smallShotTiltedChanged);
    // A flat tilt does not count as tilting. The two real tilts that follow emit
    // smallShotTiltedChanged only once.
    model->turnOn3DForTilt(flatAngle);
    EXPECT_FALSE(model->smallShotTilted());
    model->turnOn3DForTilt({5, 0, 0, 2.2});
    model->turnOn3DForTilt({9, 0, 0, 2.2});
    EXPECT_TRUE(model->smallShotTilted());
    EXPECT_FALSE(model->looksShownFlat());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Depth, TiltingWhileFlatTurnsThreeDOnWithoutRestoringAnAngle) {
    loadShot();
    tilt({14, -6, 0, 2});
    storeLooksIn3D(false);
    QSignalSpy settingsSpy(model.get(), &EditorModel::settingsChanged);
    // While flat, a tilt writes true to the preference itself and applies 3D directly. It drops
    // the kept {14, -6, 0, 2} instead of restoring it, and the stage tilt stays flatAngle with no
    // settingsChanged.
    model->turnOn3DForTilt({7, 3, 0, 2.2});
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), true);
    EXPECT_TRUE(model->appliedLooksIn3D());
    EXPECT_FALSE(model->tiltBeforeFlat());
    QCoreApplication::processEvents();   // its own notification finds nothing to do
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_EQ(model->settings().tilt, flatAngle);
}

}  // namespace
}  // namespace pelmora::testing
