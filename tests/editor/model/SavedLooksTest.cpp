/*
 * Tests how the editor model saves, replaces, updates, renames and deletes the user's own looks,
 * and how they are kept in a MyLooks store over the application defaults. restart keeps only the
 * defaults and builds a new store and a new model, so a check after it shows what a relaunch
 * keeps. Look::all lists the built-in looks first and saved looks after them, so a saved look's
 * index is builtInCount plus its place in the store. Other cases cover name cleaning, the
 * five-look limit, the default look, bad stored values and a store that refuses every write.
 */
#include <string>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

// Saved looks follow the built-in ones, so this count is also the index of the first saved look.
const qint64 builtInCount = qint64(Look::builtIn().size());

class SavedLooks : public EditorModelTest {
protected:
    // Converted to qint64 so it compares directly with the model's lookIndex.
    qint64 indexOf(std::string_view id) const { return qint64(Look::index(id, *myLooks)); }

    // Asks the store on each call, so each check sees what was last saved.
    std::vector<SavedLook> saved() { return myLooks->load(); }

    // What a relaunch does: a new store over the same defaults and a new model.
    void restart() {
        // Only appDefaults survives, so anything the old store or model held only in memory is
        // lost here.
        model.reset();
        myLooks = std::make_unique<MyLooks>(*appDefaults);
        makeModel();
    }

    void choose(std::string_view builtInID) { model->applyLook(indexOf(builtInID), false); }

    // A changed setting leaves the stage different from the look it came from.
    void changePadding(double padding) {
        auto settings = model->settings();
        settings.padding = padding;
        model->setSettings(settings);
    }

    // Gives an empty string when no toast is shown, so comparisons need no separate check.
    std::string toastText() const { return model->toast() ? model->toast()->text : ""; }
};

TEST_F(SavedLooks, NamesAreCleanedToOneTrimmedLineOfAtMostThirtyCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string clean;
    };
    // Only the first line is kept, after skipping empty lines; a first line of spaces still counts
    // and gives nothing. Line and paragraph separators and next-line count as breaks, wide and
    // no-break spaces are trimmed, control characters and NUL are dropped, and bad or cut UTF-8
    // becomes U+FFFD. The cut comes after trimming and counts visible characters: two spaces, 29
    // a's, a space and ten b's trim to 40, keeping 29 a's and the space.
    const Case cases[] = {
        {"plain", "Night", "Night"},
        {"empty", "", ""},
        {"all spaces", "   \t \u00a0 ", ""},
        {"first lines empty", "\n\r\n  Word \nmore\nlines", "Word"},
        {"a first line of spaces hides later text", "   \nName", ""},
        {"every kind of line break", "A\u2028B", "A"},
        {"paragraph separator and next line", "\u2029\u0085C", "C"},
        {"no-break and wide spaces trimmed", "\u3000\u00a0Wide\u2003", "Wide"},
        {"forty characters keep thirty, trimmed first", "  " + std::string(29, 'a') + " " + std::string(10, 'b'),
         std::string(29, 'a') + " "},
        {"ten thousand characters", std::string(10000, 'x'), std::string(30, 'x')},
        {"an emoji and an accented letter are one character each",
         std::string(28, 'a') + "\U0001F469\u200D\U0001F4BB" + "e\u0301" + "zz",
         std::string(28, 'a') + "\U0001F469\u200D\U0001F4BB" + "e\u0301"},
        {"control characters dropped", std::string("Tab\x01le\x1b[0m\x7f"), "Table[0m"},
        {"a NUL inside", std::string("Na\0me", 5), "Name"},
        {"invalid UTF-8 becomes replacement characters", "Bad\xff\xfe!", "Bad\uFFFD\uFFFD!"},
        {"a cut UTF-8 sequence at the end", "Caf\xc3", "Caf\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorModel::cleanLookName(c.text), c.clean);
    }
}

TEST_F(SavedLooks, ASavedLookRoundTripsThroughTheStoreAndShowsAfterARestart) {
    loadShot();
    choose("aurora");
    changePadding(0.21);
    // Only the trimmed first line becomes the name.
    ASSERT_TRUE(model->saveLook("  Morning \nignored"));
    const auto looks = saved();
    ASSERT_EQ(looks.size(), 1u);
    const SavedLook look = looks.front();
    EXPECT_EQ(look.name, "Morning");
    EXPECT_EQ(look.basedOn, "aurora");
    EXPECT_EQ(look.settings, model->settings());
    // With nothing pinned, both colour and angle keep following the look.
    EXPECT_TRUE(look.colorFollowsLook);
    EXPECT_TRUE(look.angleFollowsLook);
    // The id is "mine-" and 36 more characters, the length of a UUID's text form, with no
    // lowercase letters.
    ASSERT_EQ(look.id.size(), 5u + 36u);
    EXPECT_EQ(look.id.substr(0, 5), "mine-");
    EXPECT_EQ(QString::fromStdString(look.id.substr(5)).toUpper().toStdString(), look.id.substr(5));
    // Saving selects the new look, the first one after the built-ins.
    EXPECT_EQ(model->lookIndex(), builtInCount);
    EXPECT_EQ(toastText(), "Saved as Morning");
    EXPECT_TRUE(model->matchesSavedLook(look));

    restart();
    // After the relaunch the stored look equals the saved one in every field.
    ASSERT_EQ(saved(), std::vector{look});
    const auto all = Look::all(*myLooks);
    ASSERT_EQ(qint64(all.size()), builtInCount + 1);
    EXPECT_EQ(all.back().id, look.id);
    EXPECT_EQ(all.back().name, "Morning");
}

TEST_F(SavedLooks, SavingSelectsTheLookUnpinsBumpsTheVersionAndKeepsTheStage) {
    loadShot();
    // Pinned colour and angle are stored as not following the look, and the save then unpins both.
    model->setBackgroundPinned(true);
    model->setAnglePinned(true);
    const auto settings = model->settings();
    QSignalSpy versions(model.get(), &EditorModel::lookListVersionChanged);
    ASSERT_TRUE(model->saveLook("Pinned"));
    EXPECT_FALSE(saved().front().colorFollowsLook);
    EXPECT_FALSE(saved().front().angleFollowsLook);
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_FALSE(model->anglePinned());
    EXPECT_EQ(model->settings(), settings);
    // One save bumps the list version once and emits one change signal.
    EXPECT_EQ(model->lookListVersion(), 1);
    EXPECT_EQ(versions.count(), 1);
}

TEST_F(SavedLooks, SavingWhileASavedLookIsOnStageKeepsItsBaseAndFlags) {
    loadShot();
    choose("ember");
    model->setBackgroundPinned(true);
    ASSERT_TRUE(model->saveLook("First"));   // colour no longer follows
    // Saved while First is on stage, the new look takes First's base, ember, and its flags, even
    // though the first save cleared the pins.
    ASSERT_TRUE(model->saveLook("Second"));
    const auto looks = saved();
    EXPECT_EQ(looks[1].basedOn, "ember");
    EXPECT_FALSE(looks[1].colorFollowsLook);
    EXPECT_TRUE(looks[1].angleFollowsLook);
}

TEST_F(SavedLooks, ANameThatCleansToNothingSavesNothing) {
    loadShot();
    // The length is given so the two control characters make a string of length 2.
    for (const std::string& name : {std::string(), std::string("    "), std::string("\n\n"),
                                    std::string("\x01\x02", 2)}) {
        EXPECT_FALSE(model->saveLook(name));
    }
    // Nothing was written: the store key never appears, the version stays at zero and no "Saved"
    // toast shows.
    EXPECT_TRUE(saved().empty());
    EXPECT_FALSE(appDefaults->contains(MyLooks::key));
    EXPECT_EQ(model->lookListVersion(), 0);
    EXPECT_FALSE(model->toast() && model->toast()->text.starts_with("Saved"));
}

TEST_F(SavedLooks, ANameOfABuiltInLookMakesALookOfItsOwn) {
    loadShot();
    ASSERT_TRUE(model->saveLook("Studio"));
    EXPECT_EQ(model->lookIndex(), builtInCount);
    EXPECT_NE(saved().front().id, "straight");
    restart();
    // The built-in look with id straight is also named Studio, so two looks of that name are
    // listed.
    EXPECT_EQ(Look::all(*myLooks)[Look::index("straight", *myLooks)].name, "Studio");
    EXPECT_EQ(Look::all(*myLooks).back().name, "Studio");
}

TEST_F(SavedLooks, FiveLooksAreTheLimitButOneOfThemCanBeReplaced) {
    loadShot();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(model->saveLook("Look " + std::to_string(i)));
    const auto five = saved();
    const auto version = model->lookListVersion();
    // A sixth look is refused, and so is a replacement whose id is no longer stored, since that
    // would add a look.
    EXPECT_FALSE(model->saveLook("Sixth"));
    EXPECT_FALSE(model->saveLook("Sixth", "mine-GONE"));   // an id no longer stored adds
    EXPECT_EQ(saved(), five);
    EXPECT_EQ(model->lookListVersion(), version);

    changePadding(0.3);
    // Replacing keeps the look's id and position and takes the new name and the stage's settings.
    ASSERT_TRUE(model->saveLook("Replacement", five[2].id));
    const auto now = saved();
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[2].id, five[2].id);
    EXPECT_EQ(now[2].name, "Replacement");
    EXPECT_EQ(now[2].settings.padding, 0.3);
    // The replacement is selected at its position, the third saved look.
    EXPECT_EQ(model->lookIndex(), builtInCount + 2);
}

TEST_F(SavedLooks, ReplacingOrUpdatingTheDefaultLookClearsTheDefault) {
    loadShot();
    ASSERT_TRUE(model->saveLook("Mine"));
    const auto id = saved().front().id;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "replace" : "update");
        // Made default again each round, since the round before cleared it.
        model->makeDefaultLook();
        ASSERT_EQ(model->defaultLookID(), id);
        if (round == 0) {
            ASSERT_TRUE(model->saveLook("Mine again", id));
        } else {
            model->updateSavedLook(id);
        }
        // Replacing and updating both clear the default in memory and remove it from the stored
        // defaults.
        EXPECT_EQ(model->defaultLookID(), std::nullopt);
        EXPECT_FALSE(appDefaults->contains("defaultLook"));
    }
}

TEST_F(SavedLooks, UpdatingTakesTheStageAndTheCurrentLooksBase) {
    loadShot();
    ASSERT_TRUE(model->saveLook("B"));
    const auto b = saved().front();
    choose("neon");
    model->setAnglePinned(true);
    changePadding(0.18);
    // B takes the stage, the base of the look now chosen (neon) and the pin flags, but keeps its
    // id and name.
    model->updateSavedLook(b.id);
    const auto updated = saved().front();
    EXPECT_EQ(updated.id, b.id);
    EXPECT_EQ(updated.name, "B");
    EXPECT_EQ(updated.basedOn, "neon");
    EXPECT_TRUE(updated.colorFollowsLook);
    EXPECT_FALSE(updated.angleFollowsLook);
    EXPECT_EQ(updated.settings.padding, 0.18);
    // The updated look becomes selected, here the only saved one.
    EXPECT_EQ(model->lookIndex(), builtInCount);
    EXPECT_EQ(toastText(), "Saved as B");

    const auto version = model->lookListVersion();
    // An unknown id changes nothing, not even the version.
    model->updateSavedLook("mine-NOT-THERE");
    EXPECT_EQ(model->lookListVersion(), version);
}

TEST_F(SavedLooks, RenamingCleansTheNameAndChangesNothingElse) {
    loadShot();
    ASSERT_TRUE(model->saveLook("Old"));
    const auto id = saved().front().id;
    choose("plain");
    // Dismissed so the later check shows that renaming raises no toast.
    model->dismissToast();
    const auto version = model->lookListVersion();

    model->renameSavedLook(id, "\tNew name\nsecond line");
    EXPECT_EQ(saved().front().name, "New name");
    // A name that cleans to nothing and an unknown id both leave the stored name alone.
    model->renameSavedLook(id, "   ");
    model->renameSavedLook("mine-NOT-THERE", "Other");
    EXPECT_EQ(saved().front().name, "New name");
    // Renaming neither bumps the version nor moves the selection.
    EXPECT_EQ(model->lookListVersion(), version);
    EXPECT_EQ(model->lookIndex(), indexOf("plain"));
    EXPECT_FALSE(model->toast());

    restart();
    EXPECT_EQ(saved().front().name, "New name");
}

TEST_F(SavedLooks, DeletingMovesTheSelectionToKeepNamingTheSameLook) {
    loadShot();
    choose("lay-back");
    ASSERT_TRUE(model->saveLook("One"));
    ASSERT_TRUE(model->saveLook("Two"));
    ASSERT_TRUE(model->saveLook("Three"));
    auto looks = saved();
    const auto settings = model->settings();

    // Listed before the current one: the same look stays selected.
    model->deleteSavedLook(looks[0].id);
    // Deleting One moves Three up a place, and the selection follows it there.
    EXPECT_EQ(model->lookIndex(), builtInCount + 1);
    EXPECT_EQ(Look::all(*myLooks)[std::size_t(model->lookIndex())].id, looks[2].id);
    EXPECT_EQ(toastText(), "Deleted One");

    // The look on stage: its built-in base is selected and the stage stays as it was.
    model->deleteSavedLook(looks[2].id);
    EXPECT_EQ(model->lookIndex(), indexOf("lay-back"));
    EXPECT_EQ(model->settings(), settings);

    // Listed after the current one: nothing moves.
    choose("sky");
    model->deleteSavedLook(looks[1].id);
    EXPECT_EQ(model->lookIndex(), indexOf("sky"));
    EXPECT_TRUE(saved().empty());
    // Three saves and three deletes bump the version once each.
    EXPECT_EQ(model->lookListVersion(), 6);

    // Deleting an id that is already gone bumps nothing.
    model->deleteSavedLook(looks[1].id);   // already gone
    EXPECT_EQ(model->lookListVersion(), 6);
}

TEST_F(SavedLooks, DeletingALookBasedOnAMissingBuiltInSelectsTheFirst) {
    SavedLook orphan;
    orphan.id = "mine-ORPHAN";
    orphan.name = "Orphan";
    orphan.basedOn = "no-such-look";
    myLooks->save({orphan});
    loadShot();
    // The orphan is the only saved look, so its index is builtInCount.
    model->applyLook(builtInCount, false);
    model->makeDefaultLook();
    model->deleteSavedLook(orphan.id);
    // Its base is missing, so the first look is selected; the default, which named the orphan, is
    // cleared in memory and in the store.
    EXPECT_EQ(model->lookIndex(), 0);
    EXPECT_EQ(model->defaultLookID(), std::nullopt);
    EXPECT_FALSE(appDefaults->contains("defaultLook"));
}

TEST_F(SavedLooks, TheSuggestedNameIsMadeFromTheBuiltInLookAndUnique) {
    loadShot();
    choose("ember");
    // The suggestion is "My " plus the built-in look's name, numbered from 2 once the plain form
    // is taken.
    EXPECT_EQ(model->suggestedLookName(), "My Ember");
    ASSERT_TRUE(model->saveLook("My Ember"));
    choose("ember");
    ASSERT_TRUE(model->saveLook("My Ember 2"));
    // The current look is now a saved look based on Ember.
    EXPECT_EQ(model->suggestedLookName(), "My Ember 3");
    choose("ember");
    // With My Ember and My Ember 2 taken, both the saved look and the built-in suggest My Ember 3.
    EXPECT_EQ(model->suggestedLookName(), "My Ember 3");
}

TEST_F(SavedLooks, TheSaveLookShortcutOpensTheLooksToolThenThePopover) {
    // With no shot loaded, neither the tool nor the popover opens, even after a second.
    model->showSaveLook();   // an empty stage
    scheduler.advance(1s);
    EXPECT_FALSE(model->showsSaveLook());
    EXPECT_EQ(model->tool(), std::nullopt);

    loadShot();
    model->selectTool(EditorTool::focus);
    // The looks tool opens at once and the popover follows 120 ms later: not at 119 ms, shown at
    // 120 ms.
    model->showSaveLook();
    EXPECT_EQ(model->tool(), EditorTool::look);
    scheduler.advance(119ms);
    EXPECT_FALSE(model->showsSaveLook());
    scheduler.advance(1ms);
    EXPECT_TRUE(model->showsSaveLook());

    model->setShowsSaveLook(false);
    // An already open looks tool still makes the popover wait 120 ms.
    model->showSaveLook();   // the looks tool stays open
    EXPECT_EQ(model->tool(), EditorTool::look);
    scheduler.advance(120ms);
    EXPECT_TRUE(model->showsSaveLook());

    model->showSaveLook();
    model.reset();
    // Destroying the model before the delay ends must leave the scheduled call with nothing to act
    // on.
    scheduler.advance(1s);   // the delayed call finds the model gone
}

TEST_F(SavedLooks, MakingTheDefaultLookStoresItAndSaysSoEveryTime) {
    loadShot();
    choose("mora");
    EXPECT_FALSE(model->isDefaultLook());
    for (int i = 0; i < 2; ++i) {
        // Dismissed first, so each pass checks a newly shown toast.
        model->dismissToast();
        model->makeDefaultLook();
        EXPECT_TRUE(model->isDefaultLook());
        EXPECT_EQ(appDefaults->string("defaultLook"), "mora");
        EXPECT_EQ(toastText(), "Mora is now your default look");
    }
    restart();
    EXPECT_EQ(model->defaultLookID(), "mora");
    loadShot();
    // After a relaunch, loading a shot selects the stored default look.
    EXPECT_EQ(model->lookIndex(), indexOf("mora"));
}

TEST_F(SavedLooks, BadStoredValuesReadAsNothingAndAreNeverMadeWorse) {
    struct Case {
        const char* name;
        const char* key;
        platform::Defaults::Value value;
    };
    const Case cases[] = {
        {"myLooks as text", "myLooks", std::string("[not json")},
        {"myLooks as undecodable data", "myLooks", platform::Defaults::Data{'{', 'x'}},
        {"defaultLook as a number", "defaultLook", std::int64_t(7)},
        {"defaultLook as a list", "defaultLook", platform::Defaults::StringArray{"plain"}},
        {"defaultLook naming a look that is gone", "defaultLook", std::string("mine-GONE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new in-memory defaults holding only the bad value.
        model.reset();
        myLooks.reset();
        appDefaults = platform::Defaults::makeInMemory();
        appDefaults->set(c.key, c.value);
        myLooks = std::make_unique<MyLooks>(*appDefaults);
        makeModel();
        EXPECT_FALSE(model->isDefaultLook());
        loadShot();
        EXPECT_EQ(model->lookIndex(), indexOf("straight"));   // chosen by the shot
        EXPECT_TRUE(saved().empty());
        // A fresh save still works and survives a relaunch, so the bad value neither blocks new
        // looks nor comes back.
        ASSERT_TRUE(model->saveLook("Fresh"));
        restart();
        ASSERT_EQ(saved().size(), 1u);
        EXPECT_EQ(saved().front().name, "Fresh");
    }
}


TEST_F(SavedLooks, ChangesThatCannotBeStoredSaySoAndLeaveTheStoredLooksAsTheyWere) {
    // A store written once, then opened again as one that refuses every write.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::filesystem::path file;
    {
        // The writable suite lives only in this block; only its file path is kept.
        auto writable = platform::Defaults::makeSuite("looks", folder.path().toStdString());
        ASSERT_TRUE(writable && writable->file());
        file = *writable->file();
        SavedLook kept;
        kept.id = "mine-KEPT";
        kept.name = "Kept";
        kept.basedOn = "aurora";
        ASSERT_TRUE(MyLooks(*writable).save({kept}));
    }
    model.reset();
    myLooks.reset();
    appDefaults = platform::Defaults::makeReadOnly(file);
    myLooks = std::make_unique<MyLooks>(*appDefaults);
    makeModel();
    loadShot();

    // The save succeeds in memory, so the look can be used until quit, while the toast says it was
    // not stored.
    ASSERT_TRUE(model->saveLook("Fresh"));
    EXPECT_EQ(toastText(), "Saved as Fresh until you quit: your looks couldn't be stored");
    EXPECT_TRUE(model->toast()->isFailure) << "never dropped behind an offer";
    ASSERT_EQ(saved().size(), 2u);   // usable for now

    model->renameSavedLook("mine-KEPT", "Renamed");
    EXPECT_EQ(toastText(), "Renamed Renamed until you quit: your looks couldn't be stored");
    EXPECT_TRUE(model->toast()->isFailure) << "never dropped behind an offer";

    model->deleteSavedLook("mine-KEPT");
    EXPECT_EQ(toastText(), "Deleted Renamed until you quit: your looks couldn't be stored");
    EXPECT_TRUE(model->toast()->isFailure) << "never dropped behind an offer";

    // The file still holds exactly what it held.
    auto reread = platform::Defaults::makeReadOnly(file);
    const auto stored = MyLooks(*reread).load();
    ASSERT_EQ(stored.size(), 1u);
    // Only Kept is stored, under its first name, despite the rename and delete.
    EXPECT_EQ(stored.front().name, "Kept");
}

}  // namespace
}  // namespace pelmora::testing
