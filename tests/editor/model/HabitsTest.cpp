/*
 * Tests how the editor model records the look and frame each finished shot was output with, and
 * how it turns three equal recent entries into a habit that opens the next shot. The fixture
 * drives the model through loadShot, applyLook, setSettings and recordHabits. It then reads the
 * recentLooks and recentFrames string lists and the announcedHabit key back from the shared
 * defaults store. Several outputs of one loaded shot replace that shot's entry instead of adding
 * one, and each list keeps three entries. A habit is announced in a toast only the first time it
 * opens a shot.
 */
#include <string>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

using Strings = platform::Defaults::StringArray;

class Habits : public EditorModelTest {
protected:
    // Turns a look id into its position in the combined list of built-in and saved looks, which is
    // the index form applyLook takes.
    qint64 indexOf(std::string_view id) const { return qint64(Look::index(id, *myLooks)); }

    // One output of the stage with the look and frame.
    void output(std::string_view lookID, FrameStyle frame) {
        // The false flag applies the look without a toast, as the Looks tests show for
        // applyLook(2, false).
        model->applyLook(indexOf(lookID), false);
        auto settings = model->settings();
        settings.frame = frame;
        model->setSettings(settings);
        // Only recordHabits writes the recent lists, so the frame has to be in the settings before
        // this call.
        model->recordHabits();
    }

    // A new shot finished with the look and frame.
    void finishShot(std::string_view lookID, FrameStyle frame = FrameStyle::none) {
        // A fresh load is what makes the next output a new entry instead of a replacement of the
        // previous shot's entry.
        loadShot();
        output(lookID, frame);
    }

    // An absent key and a value that is not a string array both read as an empty list.
    Strings recent(std::string_view key) { return appDefaults->stringArray(key).value_or(Strings{}); }
    std::string toastText() const { return model->toast() ? model->toast()->text : ""; }
    // Indexes the built-in table only; every test that calls this reaches a built-in look.
    const Look& currentLook() const { return Look::builtIn()[std::size_t(model->lookIndex())]; }
};

TEST_F(Habits, OutputsOfOneShotMakeOneEntryHoldingTheLatest) {
    loadShot();
    output("plain", FrameStyle::none);
    output("sky", FrameStyle::glass);
    output("ember", FrameStyle::window);
    // Three outputs after one load leave one entry per list, holding the last look and frame.
    EXPECT_EQ(recent("recentLooks"), Strings{"ember"});
    EXPECT_EQ(recent("recentFrames"), Strings{"window"});
    finishShot("sky", FrameStyle::browser);
    EXPECT_EQ(recent("recentLooks"), (Strings{"ember", "sky"}));
    EXPECT_EQ(recent("recentFrames"), (Strings{"window", "browser"}));
}

TEST_F(Habits, OnlyTheLastThreeOutputsAreKept) {
    // Five shots against a three-entry cap push out the two oldest, plain and sky.
    for (const char* look : {"plain", "sky", "mora", "ember", "neon"}) finishShot(look);
    EXPECT_EQ(recent("recentLooks"), (Strings{"mora", "ember", "neon"}));
}

TEST_F(Habits, ThreeShotsFinishedAlikeMakeALookHabitThatOpensTheNextAndIsAnnouncedOnce) {
    finishShot("plain");
    finishShot("plain");
    EXPECT_EQ(model->lookHabit(), std::nullopt);
    finishShot("plain");
    EXPECT_EQ(model->lookHabit(), "plain");

    loadShot();   // a light shot would open on Studio
    EXPECT_EQ(currentLook().id, "plain");
    // The first opening on a habit toasts and stores the habit id under announcedHabit, which
    // keeps the following load to the ordinary toast.
    EXPECT_EQ(toastText(), "Opening on Plain \u2014 your usual");
    EXPECT_EQ(appDefaults->string("announcedHabit"), "plain");

    loadShot();
    EXPECT_EQ(currentLook().id, "plain");
    EXPECT_EQ(toastText(), "Screenshot beautified");
}

TEST_F(Habits, TheDefaultLookWinsOverTheHabitAndSilencesItsAnnouncement) {
    for (int i = 0; i < 3; ++i) finishShot("plain");
    appDefaults->set("defaultLook", std::string("mora"));
    // The model is rebuilt after defaultLook is set, so the new model starts with that key already
    // in the store.
    makeModel();
    loadShot();
    EXPECT_EQ(currentLook().id, "mora");
    EXPECT_EQ(toastText(), "Screenshot beautified");
    EXPECT_FALSE(appDefaults->contains("announcedHabit"));
}

TEST_F(Habits, AFrameHabitNeedsThreeEqualFrameNames) {
    struct Case {
        const char* name;
        std::optional<platform::Defaults::Value> stored;
        FrameStyle habit;
    };
    // Only three equal entries naming a real frame other than none give a habit. Names are
    // case-sensitive, and a value that is not a list or is absent gives none.
    const Case cases[] = {
        {"three windows", Strings{"window", "window", "window"}, FrameStyle::window},
        {"two windows and glass", Strings{"window", "window", "glass"}, FrameStyle::none},
        {"only two", Strings{"stack", "stack"}, FrameStyle::none},
        {"three times none", Strings{"none", "none", "none"}, FrameStyle::none},
        {"a name of no frame", Strings{"Window", "Window", "Window"}, FrameStyle::none},
        {"not a list", std::string("window"), FrameStyle::none},
        {"absent", std::nullopt, FrameStyle::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so each case reads its own stored value and not the previous case's.
        appDefaults->remove("recentFrames");
        if (c.stored) appDefaults->set("recentFrames", *c.stored);
        EXPECT_EQ(model->frameHabit(), c.habit);
        loadShot();   // built-in looks name no frame of their own
        // The habit also sets the frame of the next loaded shot, or leaves none when there is no
        // habit.
        EXPECT_EQ(model->settings().frame, c.habit);
    }
}

TEST_F(Habits, ALookAndAFrameReachedTogetherAreAnnouncedTogether) {
    for (int i = 0; i < 3; ++i) finishShot("sky", FrameStyle::window);
    loadShot();
    // When a look and a frame become habits together, one toast names both.
    EXPECT_EQ(toastText(), "Opening on Sky in Window \u2014 your usual");
    EXPECT_EQ(model->settings().frame, FrameStyle::window);
}

TEST_F(Habits, ANewFrameHabitAfterAnAnnouncedLookHabitIsAnnouncedAlone) {
    for (int i = 0; i < 3; ++i) finishShot("sky");
    loadShot();
    EXPECT_EQ(toastText(), "Opening on Sky \u2014 your usual");
    for (int i = 0; i < 3; ++i) finishShot("sky", FrameStyle::browser);
    loadShot();
    // The look habit was announced earlier, so only the new frame habit is named.
    EXPECT_EQ(toastText(), "Opening in Browser \u2014 your usual");
}

TEST_F(Habits, TheFrameIsAnnouncedEvenWhenTheOpeningLookBringsItsOwnFrame) {
    SavedLook glass;
    glass.id = "mine-GLASS";
    glass.name = "Glassy";
    glass.basedOn = "plain";
    // The default look brings its own glass frame, which stays on the stage, yet the window habit
    // is still the one announced.
    glass.settings.frame = FrameStyle::glass;
    myLooks->save({glass});
    appDefaults->set("defaultLook", glass.id);
    appDefaults->set("recentFrames", Strings{"window", "window", "window"});
    makeModel();
    loadShot();
    EXPECT_EQ(model->settings().frame, FrameStyle::glass);
    EXPECT_EQ(toastText(), "Opening in Window \u2014 your usual");
}

TEST_F(Habits, AHabitNamingALookThatIsGoneOpensByTheShot) {
    appDefaults->set("recentLooks", Strings{"mine-GONE", "mine-GONE", "mine-GONE"});
    loadShot();
    // The habit names a look found in neither list, so it is ignored: the shot opens on straight
    // with the ordinary toast.
    EXPECT_EQ(currentLook().id, "straight");
    EXPECT_EQ(toastText(), "Screenshot beautified");
}

TEST_F(Habits, ARecentListOfTheWrongTypeReadsAsEmptyAndIsRepairedByTheNextOutput) {
    appDefaults->set("recentLooks", std::string("plain"));
    appDefaults->set("recentFrames", std::int64_t(3));
    EXPECT_EQ(model->lookHabit(), std::nullopt);
    // One output overwrites both wrongly typed values with a single-entry list.
    finishShot("ember", FrameStyle::stack);
    EXPECT_EQ(recent("recentLooks"), Strings{"ember"});
    EXPECT_EQ(recent("recentFrames"), Strings{"stack"});
}

TEST_F(Habits, AfterARelaunchTheFirstOutputAppends) {
    finishShot("plain");
    // Dropping the model and rebuilding the saved looks acts as a relaunch: the new model holds no
    // record of the earlier shot, so its first output appends.
    model.reset();
    myLooks = std::make_unique<MyLooks>(*appDefaults);
    makeModel();
    finishShot("plain");
    EXPECT_EQ(recent("recentLooks"), (Strings{"plain", "plain"}));
}

TEST_F(Habits, EachEditorCountsItsOwnShots) {
    // Two editors over one store, each finishing a shot of its own: two entries, neither
    // taken for another output of the other's shot.
    EditorModel other(services());
    loadShot();
    const auto shot = solidImage(300, 200, {40, 50, 60, 255});
    other.loadShot(shot, shot, false);
    output("plain", FrameStyle::none);
    other.applyLook(indexOf("sky"), false);
    other.recordHabits();
    // Entries from both editors land in the one store in the order they were recorded.
    EXPECT_EQ(recent("recentLooks"), (Strings{"plain", "sky"}));
}

TEST_F(Habits, StoringOnlyWritesAChange) {
    // storeIfChanged returns whether it wrote. Equal text is not written again, while a different
    // text or a value that is not text is written.
    EXPECT_TRUE(model->storeIfChanged("sky", "announcedHabit"));
    EXPECT_FALSE(model->storeIfChanged("sky", "announcedHabit"));
    EXPECT_TRUE(model->storeIfChanged("mora", "announcedHabit"));
    appDefaults->set("announcedHabit", std::int64_t(1));   // not text: a change
    EXPECT_TRUE(model->storeIfChanged("mora", "announcedHabit"));
}

}  // namespace
}  // namespace pelmora::testing
