/*
 * Tests looks, background presets and angle presets on a model with a shot loaded and analytics
 * started. Applying a look replaces background and tilt and clears both pins. Choosing a backdrop
 * or angle preset pins it, names it in a toast and sends a core_action signal, while choosing the
 * pinned one again unpins it so the look decides. Steps through looks and featured backdrops wrap
 * around. Out-of-range look indices are clamped, while out-of-range preset indices are ignored.
 * resetToStart restores the settings and pins of the last load as one undoable step.
 */
#include <QCoreApplication>

#include "editor/model/EditorModelTestSupport.h"
#include "look/AnglePreset.h"
#include "look/BackgroundPreset.h"
#include "look/Look.h"
#include "render/ScreenshotSample.h"

namespace pelmora::testing {
namespace {

// Searches linearly; an unknown id records a test failure and returns 0 so the test can go on.
qint64 presetIndex(std::string_view id) {
    const auto& all = BackgroundPreset::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == id) return qint64(i);
    }
    ADD_FAILURE() << "no preset " << id;
    return 0;
}

// Has no range check; it is only given indices read back from the model.
const std::string& presetID(qint64 index) { return BackgroundPreset::all()[std::size_t(index)].id; }

class Looks : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        loadShot();
        // Analytics is started so that the preset choices send the signals the tests check.
        analytics.startAnalytics();
    }

    std::string toastText() const { return model->toast() ? model->toast()->text : std::string(); }

    // Saved looks at the end of the list, as the store holds them.
    void saveLooks(int count) {
        std::vector<SavedLook> saved;
        for (int i = 0; i < count; ++i) {
            // Each saved look is based on sky and carries the current settings, with ids mine-0,
            // mine-1 and so on after the built-in looks.
            saved.push_back({"mine-" + std::to_string(i), "Mine " + std::to_string(i), "sky",
                             model->settings(), false, false});
        }
        ASSERT_TRUE(myLooks->save(saved));
    }
};

// ---- Looks ----

struct LookStep {
    int savedLooks;
    qint64 from;
    bool backward;
    qint64 to;
};

class LookStepping : public Looks, public ::testing::WithParamInterface<LookStep> {};

TEST_P(LookStepping, StepsWrapAroundTheWholeListSavedLooksIncluded) {
    const LookStep step = GetParam();
    saveLooks(step.savedLooks);
    model->applyLook(step.from, false);
    model->stepLook(step.backward);
    EXPECT_EQ(model->lookIndex(), step.to);
    const Look reached = Look::all(*myLooks)[std::size_t(step.to)];
    // A look that derives its background toasts the match text instead of its name.
    EXPECT_EQ(toastText(), reached.derivesBackground ? "Colours matched to your screenshot" : reached.name);
}

// The values show 14 built-in looks, 0 to 13: 13 steps forward to 0 and 0 back to 13. Two saved
// looks take 14 and 15, so 13 then steps to 14, and 15 wraps to 0.
INSTANTIATE_TEST_SUITE_P(EditorModel, LookStepping,
                         ::testing::Values(LookStep{0, 13, false, 0}, LookStep{0, 0, true, 13},
                                           LookStep{0, 5, false, 6}, LookStep{0, 1, false, 2},
                                           LookStep{2, 13, false, 14}, LookStep{2, 15, false, 0},
                                           LookStep{2, 0, true, 15}));

TEST_F(Looks, ApplyingALookIndexOutsideTheListUsesTheNearestLook) {
    model->applyLook(99, true);
    // 99 clamps to the last built-in look, 13, and -4 clamps to 0, Plain.
    EXPECT_EQ(model->lookIndex(), 13);
    model->applyLook(-4, true);
    EXPECT_EQ(model->lookIndex(), 0);
    EXPECT_EQ(toastText(), "Plain");
}

TEST_F(Looks, ApplyingALookClearsBothPinsButKeepsThePresetChoices) {
    model->chooseBackdrop(presetIndex("indigo"));
    model->chooseAnglePreset(2);
    model->toggleAnglesMirrored();
    ASSERT_TRUE(model->backgroundPinned());
    ASSERT_TRUE(model->anglePinned());

    model->applyLook(9, true);   // Spotlight
    const Look spotlight = Look::builtIn()[9];
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_FALSE(model->anglePinned());
    // Preset choices and mirroring survive the look change even though both pins are cleared.
    EXPECT_EQ(model->backgroundPresetIndex(), presetIndex("indigo"));
    EXPECT_EQ(model->anglePresetIndex(), 2);
    EXPECT_TRUE(model->anglesMirrored());
    EXPECT_EQ(model->settings().background, spotlight.background);
    EXPECT_EQ(model->settings().tilt, spotlight.tilt);
    EXPECT_EQ(model->rawTilt(), spotlight.tilt);
}

TEST_F(Looks, SilentLookOfANewShotShowsNoToastButAnAnnouncedMatchLookSaysSo) {
    model->dismissToast();
    // Look 2 derives its colours, so the announced apply toasts the match text while the silent
    // one shows nothing.
    model->applyLook(2, false);
    EXPECT_FALSE(model->toast());
    model->applyLook(2, true);
    EXPECT_EQ(toastText(), "Colours matched to your screenshot");
}

TEST_F(Looks, PinnedBackdropSurvivesALookChangeThroughUndoAndRedo) {
    const auto lookBackdrop = model->settings().background;
    model->chooseBackdrop(presetIndex("plum"));
    const auto plum = model->settings().background;
    model->applyLook(12, true);
    ASSERT_FALSE(model->backgroundPinned());

    // The first undo brings back plum, pinned; the second returns to the look's own backdrop; two
    // redos end on look 12, unpinned.
    model->undo();
    EXPECT_TRUE(model->backgroundPinned());
    EXPECT_EQ(model->settings().background, plum);
    EXPECT_EQ(model->backgroundPresetIndex(), presetIndex("plum"));

    model->undo();
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_EQ(model->settings().background, lookBackdrop);

    model->redo();
    model->redo();
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_EQ(model->lookIndex(), 12);
}

// ---- Backdrops ----

TEST_F(Looks, ChoosingABackdropPinsItNamesItAndSendsItsSignal) {
    model->chooseBackdrop(presetIndex("tide"));
    EXPECT_TRUE(model->backgroundPinned());
    EXPECT_EQ(model->backgroundPresetIndex(), presetIndex("tide"));
    EXPECT_EQ(model->settings().background, BackgroundPreset::withId("tide")->background);
    EXPECT_EQ(toastText(), "Tide");
    EXPECT_EQ(analyticsClient.sentNames(), std::vector<std::string>{"core_action"});
    EXPECT_EQ(analyticsClient.calls().back().parameters.at("action"), "background_preset");
    // The choice makes one undo step.
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(Looks, ChoosingThePinnedBackdropAgainFollowsTheLookWithoutASignal) {
    const auto lookBackdrop = model->settings().background;
    model->chooseBackdrop(presetIndex("clay"));
    analyticsClient.clear();
    // Choosing the pinned preset again unpins it and sends no signal.
    model->chooseBackdrop(presetIndex("clay"));
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_EQ(model->settings().background, lookBackdrop);
    EXPECT_EQ(toastText(), "Colour follows the look");
    EXPECT_TRUE(analyticsClient.sentNames().empty());
}

TEST_F(Looks, MatchPresetTakesTheShotsColoursOrTheStandardBackdropWithoutAShot) {
    model->chooseBackdrop(presetIndex("match"));
    EXPECT_EQ(model->settings().background,
              screenshotColors(*model->source()).matchedBackdrop());
    EXPECT_EQ(toastText(), "Colours matched to your screenshot");

    model->clear();
    model->chooseBackdrop(presetIndex("match"));
    // With no shot, match falls back to the standard background and still shows the match toast.
    EXPECT_EQ(model->settings().background, Background::standard());
    EXPECT_EQ(toastText(), "Colours matched to your screenshot");
}

TEST_F(Looks, NoSignalWhileUsageSharingIsOff) {
    // With usage sharing off, neither preset choice sends anything.
    standardDefaults->set(platform::UsageAnalytics::enabledKey, false);
    model->chooseBackdrop(presetIndex("ink"));
    model->chooseAnglePreset(1);
    EXPECT_TRUE(analyticsClient.sentNames().empty());
}

TEST_F(Looks, BackdropIndexOutsideTheTableChangesNothing) {
    const auto before = model->settings();
    model->dismissToast();
    // Covers -1, one past the end and 2^40; all are ignored, with no pin and no toast.
    for (qint64 index : {qint64(-1), qint64(BackgroundPreset::all().size()), qint64(1) << 40}) {
        model->chooseBackdrop(index);
    }
    EXPECT_EQ(model->settings(), before);
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_FALSE(model->toast());
}

struct BackdropStep {
    const char* from;
    bool backward;
    const char* to;
};

class BackdropStepping : public Looks, public ::testing::WithParamInterface<BackdropStep> {};

TEST_P(BackdropStepping, StepsWalkTheFeaturedListFromThePresetOrItsGroup) {
    model->setBackgroundPresetIndex(presetIndex(GetParam().from));
    model->stepBackdrop(GetParam().backward);
    EXPECT_EQ(presetID(model->backgroundPresetIndex()), GetParam().to);
    // Stepping pins the preset it reaches.
    EXPECT_TRUE(model->backgroundPinned());
}

// The cases show none, match and bloom at the ends of the featured list, with bloom wrapping
// forward to none. A preset off the list steps from its group's place, so tide-soft goes forward
// to deep and back to indigo.
INSTANTIATE_TEST_SUITE_P(
    EditorModel, BackdropStepping,
    ::testing::Values(BackdropStep{"none", false, "match"}, BackdropStep{"none", true, "bloom"},
                      BackdropStep{"bloom", false, "none"}, BackdropStep{"slate", false, "indigo"},
                      BackdropStep{"tide-soft", false, "deep"}, BackdropStep{"tide-soft", true, "indigo"},
                      BackdropStep{"lagoon", false, "bloom"}, BackdropStep{"rose", false, "match"},
                      BackdropStep{"rose", true, "bloom"}));

TEST_F(Looks, FirstStepOfAFreshModelGoesFromNoneToMatch) {
    model->stepBackdrop(false);
    EXPECT_EQ(presetID(model->backgroundPresetIndex()), "match");
    EXPECT_EQ(toastText(), "Colours matched to your screenshot");
}

// ---- Angles ----

TEST_F(Looks, AnglePresetIsPinnedNamedAndSignalled) {
    model->chooseAnglePreset(1);
    // Preset 1 is named Three-quarter, and the raw tilt follows the applied one.
    EXPECT_EQ(model->settings().tilt, (TiltSettings{19, 8, 0, 1.7}));
    EXPECT_EQ(model->rawTilt(), model->settings().tilt);
    EXPECT_TRUE(model->anglePinned());
    EXPECT_TRUE(model->isAnglePresetApplied(1));
    EXPECT_EQ(toastText(), "Three-quarter");
    ASSERT_EQ(analyticsClient.sentNames(), std::vector<std::string>{"core_action"});
    EXPECT_EQ(analyticsClient.calls().back().parameters.at("action"), "angle_preset");
}

TEST_F(Looks, MirroredPresetNegatesPanAndRollOnly) {
    model->toggleAnglesMirrored();
    model->chooseAnglePreset(3);
    EXPECT_EQ(model->settings().tilt, (TiltSettings{11.5, -8, 0.5, 1.4}));
    EXPECT_TRUE(model->isAnglePresetApplied(3));
}

TEST_F(Looks, ThePinnedPresetAgainFollowsTheLookUnlessTheAngleWasChangedSince) {
    const auto lookAngle = model->settings().tilt;
    model->chooseAnglePreset(4);
    analyticsClient.clear();
    model->chooseAnglePreset(4);
    EXPECT_FALSE(model->anglePinned());
    EXPECT_EQ(model->settings().tilt, lookAngle);
    EXPECT_EQ(model->rawTilt(), lookAngle);
    EXPECT_EQ(toastText(), "Angle follows the look again");
    EXPECT_TRUE(analyticsClient.sentNames().empty());

    model->chooseAnglePreset(4);
    auto changed = model->settings();
    changed.tilt.pan += 1;
    model->setSettings(changed);
    // Once the tilt has been edited the preset no longer counts as applied, so choosing it again
    // pins it anew instead of unpinning.
    EXPECT_FALSE(model->isAnglePresetApplied(4));
    model->chooseAnglePreset(4);
    EXPECT_TRUE(model->anglePinned());
    EXPECT_EQ(model->settings().tilt, AnglePreset::all()[4].tilt);
}

TEST_F(Looks, MirroringWithNothingPinnedOnlyToasts) {
    const auto before = model->settings();
    model->toggleAnglesMirrored();
    EXPECT_EQ(toastText(), "Turned right");
    model->toggleAnglesMirrored();
    EXPECT_EQ(toastText(), "Turned left");
    EXPECT_EQ(model->settings(), before);
    // With nothing pinned, mirroring only flips the direction and toasts, leaving the settings and
    // the undo stack untouched.
    EXPECT_TRUE(model->undoStack().empty());
}

TEST_F(Looks, MirroringAPinnedPresetAppliesItTurnedAtOnce) {
    model->chooseAnglePreset(5);
    model->toggleAnglesMirrored();
    EXPECT_EQ(model->settings().tilt, (TiltSettings{8.5, 0, -1, 2.2}));
    EXPECT_TRUE(model->isAnglePresetApplied(5));
    EXPECT_EQ(toastText(), "Turned right");
}

TEST_F(Looks, AnglePresetIndexOutsideTheTableDoesNothing) {
    const auto before = model->settings();
    // 6 is treated as outside the table, as are -1 and 2^40.
    for (qint64 index : {qint64(-1), qint64(6), qint64(1) << 40}) {
        model->chooseAnglePreset(index);
        EXPECT_FALSE(model->isAnglePresetApplied(index));
    }
    EXPECT_EQ(model->settings(), before);
    EXPECT_FALSE(model->anglePinned());
}

TEST_F(Looks, AnglePresetTurnsThreeDOnWhenLooksWereFlat) {
    standardDefaults->set("looksIn3D", false);
    // Events are processed so the model sees the stored looksIn3D change before the preset is
    // chosen.
    QCoreApplication::processEvents();
    model->chooseAnglePreset(1);
    // Choosing a preset writes looksIn3D back to true.
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), true);
    EXPECT_EQ(model->settings().tilt, AnglePreset::all()[1].tilt);
}

// ---- Back to the start ----

TEST_F(Looks, ResetBringsBackTheSettingsAndPinsOfTheLastLoadAsOneUndoableStep) {
    const auto start = model->settings();
    const auto startPins = model->pins();
    model->chooseBackdrop(presetIndex("violet"));
    model->chooseAnglePreset(1);
    const auto edited = model->settings();

    // Reset restores settings, pins and raw tilt together, and a single undo brings back the
    // edited settings with both pins.
    model->resetToStart();
    EXPECT_EQ(model->settings(), start);
    EXPECT_EQ(model->pins(), startPins);
    EXPECT_EQ(model->rawTilt(), start.tilt);
    EXPECT_EQ(toastText(), "Back to the start");

    model->undo();
    EXPECT_EQ(model->settings(), edited);
    EXPECT_TRUE(model->anglePinned());
    EXPECT_TRUE(model->backgroundPinned());
}

TEST_F(Looks, ResetWithoutADifferenceOrAShotSaysItIsAlreadyAsItStarted) {
    model->setAnglesMirrored(true);   // a pin change alone is no difference
    model->resetToStart();
    EXPECT_EQ(toastText(), "Already as it started");
    EXPECT_TRUE(model->anglesMirrored());

    model->clear();
    model->resetToStart();
    // Without a shot, reset also reports that nothing changed.
    EXPECT_EQ(toastText(), "Already as it started");
}

}  // namespace
}  // namespace pelmora::testing
