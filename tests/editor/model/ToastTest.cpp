#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QSignalSpy>

#include "editor/model/EditorServices.h"
#include "editor/model/OutputServicesTestSupport.h"
#include "export/ExportPreset.h"
#include "export/OutputFile.h"
#include "intake/IntakeFixtures.h"
#include "intake/PreparedShot.h"
#include "intake/ScreenshotImage.h"
#include "look/Look.h"
#include "platform/desktop/Pasteboard.h"
#include "support/ImageHeaders.h"

namespace pelmora::testing {
namespace {

// Something done at a moment, and a look at what is on screen then (empty text: no toast).
struct Step {
    int atMs;
    std::function<void()> act;   // none: only a look
    const char* seen = nullptr;  // none: not looked at
};

class Toasts : public OutputServicesTest {
protected:
    // The way back to replaced work.
    EditorToast undoOffer(std::string text) {
        return EditorToast::undoOffer(std::move(text), [this] { ++actionsRun; });
    }
    // A toast with an action that is not a way back, as an export's.
    EditorToast revealToast(std::string text) {
        EditorToast toast = EditorToast::plain(std::move(text));
        toast.actionTitle = "Show in Folder";
        toast.action = [this] { ++actionsRun; };
        return toast;
    }
    int actionsRun = 0;

    // Plays the steps on the manual clock, from now; what is done at a moment comes before
    // what is looked at then.
    void play(const std::string& name, std::vector<Step> steps) {
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.atMs < b.atMs; });
        int now = 0;
        for (auto& step : steps) {
            scheduler.advance(std::chrono::milliseconds(step.atMs - now));
            now = step.atMs;
            if (step.act) step.act();
            if (step.seen) {
                EXPECT_EQ(toastText(), step.seen) << name << " at " << step.atMs << " ms";
            }
        }
    }

    // Every toast put on screen from now on, in order.
    void recordShown() {
        shown.clear();
        QObject::connect(model.get(), &EditorModel::toastChanged, model.get(), [this] {
            if (model->toast()) shown.push_back(model->toast()->text);
        });
    }
    std::vector<std::string> shown;

    // A newer screenshot replaces edited work, and its picture is on stage with the offer
    // to bring the edits back.
    void replaceEditsWithANewerShot() {
        model->loadNewerShot(PreparedShot::prepare(solidImage(20, 12, {1, 2, 3, 255}), false), "newer",
                             EditorModel::newScreenshotReplacedText);
        runner.runAll();
    }

    // What the toast view does when its button is pressed.
    void pressTheToastsButton() {
        const auto pressed = model->toast()->id;
        const auto action = model->toast()->action;
        action();
        if (model->toast() && model->toast()->id == pressed) model->dismissToast();
    }
};

// A plain toast goes after 1.6 seconds and one with an action after 6; a lifetime scale, as
// end-to-end runs set, lengthens both by its factor.
TEST_F(Toasts, PlainToastGoesAfterOnePointSixSecondsAndOneWithAnActionAfterSix) {
    const struct {
        double scale;
        std::chrono::milliseconds plain;
        std::chrono::milliseconds withAction;
    } cases[] = {{1, 1600ms, 6000ms}, {20, 32000ms, 120000ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        auto s = services();
        s.toastLifetimeScale = c.scale;
        model = std::make_unique<EditorModel>(s);
        model->showToast(EditorToast::plain("Copied"));
        scheduler.advance(c.plain - 1ms);
        EXPECT_TRUE(model->toast());
        scheduler.advance(1ms);
        EXPECT_FALSE(model->toast());

        model->showToast(undoOffer("New screenshot replaced the one you were editing"));
        scheduler.advance(c.withAction - 1ms);
        EXPECT_TRUE(model->toast());
        scheduler.advance(1ms);
        EXPECT_FALSE(model->toast());
    }
}

TEST(ToastLifetimeScaleTest, OnlyAPlainNumberFromOneToTheMaximumIsTaken) {
    const struct {
        const char* text;
        double scale;
    } cases[] = {
        {nullptr, 1}, {"", 1},     {"20", 20},     {"2.5", 2.5},  {"1", 1},       {"1000", 1000},
        {"0.5", 1},   {"0", 1},    {"1001", 1},    {"-20", 1},    {"+20", 1},     {"20s", 1},
        {" 20", 1},   {"1e2", 1},  {"inf", 1},     {"nan", 1},    {"0x10", 1},    {".", 1},
        {"1.2.3", 1}, {"99999999999999999999999999999999999999999999999999999999999999999999999", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditorServices::toastLifetimeScaleFrom(c.text), c.scale) << (c.text ? c.text : "(unset)");
    }
}

TEST_F(Toasts, NewerToastReplacesTheOldOneAndLastsItsOwnLifetime) {
    model->showToast(EditorToast::plain("A"));
    scheduler.advance(1s);
    model->showToast(EditorToast::plain("B"));
    scheduler.advance(1s);   // A's lifetime has passed
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "B");
    scheduler.advance(600ms);
    EXPECT_FALSE(model->toast());
}

TEST_F(Toasts, TwoToastsOfTheSameTextAreTwoToastsAndBothSignal) {
    QSignalSpy spy(model.get(), &EditorModel::toastChanged);
    model->showToast(EditorToast::plain("Flat"));
    const auto first = model->toast()->id;
    scheduler.advance(1s);
    model->showToast(EditorToast::plain("Flat"));
    EXPECT_NE(model->toast()->id, first);
    EXPECT_EQ(spy.count(), 2);
    scheduler.advance(1s);
    EXPECT_TRUE(model->toast());   // the lifetime restarted
}

// Whatever the action: an "Undo" or a "Show in Folder" stays, with its remaining time.
TEST_F(Toasts, PlainTextNeverHidesAToastWithAnActionButReplacesAnotherPlainToast) {
    for (const EditorToast& withAction : {undoOffer("Undo offer"), revealToast("Exported shot.png")}) {
        SetUp();
        model->showToast(withAction);
        scheduler.advance(2s);
        model->showPlainToast("Superseded");
        EXPECT_EQ(toastText(), withAction.text);
        scheduler.advance(3999ms);
        EXPECT_EQ(toastText(), withAction.text);
        scheduler.advance(1ms);
        EXPECT_FALSE(model->toast()) << withAction.text;
    }

    model->showToast(EditorToast::plain("Copied"));
    model->showPlainToast("Superseded");
    EXPECT_EQ(model->toast()->text, "Superseded");
}

// Toasts said at given moments, and what is on screen at later moments. An "Undo" offer stays
// its whole six seconds, counted from when it went up, and only a newer toast with an action
// replaces it. While it is up a success or a nothing-to-do is dropped; failures wait and come
// up in order after it, each for its own time. Without an offer up, every toast goes up at
// once, also over a toast whose action is no way back ("Show in Folder").
TEST_F(Toasts, OnlyAnUndoOfferDropsSuccessesAndHoldsFailuresBackInOrder) {
    enum class Kind { offer, reveal, plain, failure };
    struct Said {
        int atMs;
        const char* text;
        Kind kind;
    };
    struct Seen {
        int atMs;
        const char* text;   // empty: no toast
    };
    struct Case {
        const char* name;
        std::vector<Said> said;
        std::vector<Seen> seen;
    };
    const Kind offer = Kind::offer, reveal = Kind::reveal, plain = Kind::plain, failure = Kind::failure;
    const Case cases[] = {
        {"a plain toast said over an offer is dropped",
         {{0, "Undo offer", offer}, {1000, "Copied", plain}},
         {{1000, "Undo offer"}, {5999, "Undo offer"}, {6000, ""}, {9000, ""}}},
        {"a plain toast with no offer up shows at once",
         {{0, "Nothing to undo", plain}},
         {{0, "Nothing to undo"}, {1599, "Nothing to undo"}, {1600, ""}}},
        {"a plain toast said after the offer has gone shows at once",
         {{0, "Undo offer", offer}, {6500, "Nothing to undo", plain}},
         {{6000, ""}, {6500, "Nothing to undo"}, {8099, "Nothing to undo"}, {8100, ""}}},
        {"plain toast, then an offer",
         {{0, "Copied", plain}, {1000, "Undo offer", offer}},
         {{1000, "Undo offer"}, {1600, "Undo offer"}, {6999, "Undo offer"}, {7000, ""}}},
        {"offer, then a newer offer",
         {{0, "Undo offer", offer}, {2000, "Earlier screenshot back", offer}},
         {{2000, "Earlier screenshot back"}, {7999, "Earlier screenshot back"}, {8000, ""}}},
        {"a failure waits for the end of the offer and a later plain toast never shows",
         {{0, "Undo offer", offer}, {1000, "Couldn't save", failure}, {2000, "Sunset", plain}},
         {{2000, "Undo offer"}, {5999, "Undo offer"}, {6000, "Couldn't save"}, {7599, "Couldn't save"},
          {7600, ""}, {9000, ""}}},
        {"two failures come up in the order they came, each for its own time",
         {{0, "Undo offer", offer}, {1000, "First failed", failure}, {2000, "Second failed", failure}},
         {{6000, "First failed"}, {7599, "First failed"}, {7600, "Second failed"}, {9199, "Second failed"},
          {9200, ""}}},
        {"a newer offer replaces the offer and the failures wait behind it",
         {{0, "Undo offer", offer}, {1000, "Couldn't save", failure}, {2000, "Earlier screenshot back", offer}},
         {{2000, "Earlier screenshot back"}, {7999, "Earlier screenshot back"}, {8000, "Couldn't save"},
          {9600, ""}}},
        {"a failure said while failures still wait joins the end of the line",
         {{0, "Undo offer", offer}, {1000, "First failed", failure}, {2000, "Second failed", failure},
          {6500, "Third failed", failure}},
         {{6500, "First failed"}, {7600, "Second failed"}, {9200, "Third failed"}, {10800, ""}}},
        {"a plain toast said while waiting failures come up shows at once, the rest after it",
         {{0, "Undo offer", offer}, {1000, "First failed", failure}, {2000, "Second failed", failure},
          {6500, "Nothing to undo", plain}},
         {{6000, "First failed"}, {6500, "Nothing to undo"}, {8100, "Second failed"}, {9700, ""}}},
        {"with no offer up a failure shows at once and a newer toast replaces it",
         {{0, "Couldn't save", failure}, {500, "Sunset", plain}},
         {{0, "Couldn't save"}, {500, "Sunset"}, {2099, "Sunset"}, {2100, ""}}},
        {"an export's toast lasts six seconds",
         {{0, "Exported shot.png", reveal}},
         {{0, "Exported shot.png"}, {5999, "Exported shot.png"}, {6000, ""}}},
        {"an export's toast, then a copy, a look and a failure: each shows at once",
         {{0, "Exported shot.png", reveal}, {1000, "Copied — 640 × 400", plain}, {2000, "Sunset", plain},
          {3000, "Couldn't save", failure}},
         {{999, "Exported shot.png"}, {1000, "Copied — 640 × 400"}, {2000, "Sunset"}, {3000, "Couldn't save"},
          {4599, "Couldn't save"}, {4600, ""}}},
        {"a failure said over an export's toast replaces it at once",
         {{0, "Exported shot.png", reveal}, {1000, "Couldn't save", failure}, {2000, "Sunset", plain}},
         {{1000, "Couldn't save"}, {2000, "Sunset"}, {3599, "Sunset"}, {3600, ""}}},
        {"an export's toast replaces an offer, then a plain toast replaces it and the failure follows",
         {{0, "Undo offer", offer}, {1000, "Couldn't save", failure}, {2000, "Exported shot.png", reveal},
          {3000, "Sunset", plain}},
         {{2000, "Exported shot.png"}, {3000, "Sunset"}, {4599, "Sunset"}, {4600, "Couldn't save"},
          {6199, "Couldn't save"}, {6200, ""}}},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<Step> steps;
        for (const auto& said : c.said) {
            steps.push_back({said.atMs, [this, said] {
                                 model->showToast(said.kind == Kind::offer     ? undoOffer(said.text)
                                                  : said.kind == Kind::reveal  ? revealToast(said.text)
                                                  : said.kind == Kind::failure ? EditorToast::failure(said.text)
                                                                               : EditorToast::plain(said.text));
                             }});
        }
        for (const auto& seen : c.seen) steps.push_back({seen.atMs, nullptr, seen.text});
        play(c.name, std::move(steps));
    }
}

// Both of these ended with the wrong news on screen: a copy confirmed over a stage that was
// never copied, and a failed export never told.
TEST_F(Toasts, AnOfferKeepsNewsOfAnotherStageOffItsStageAndLosesNoFailure) {
    const std::string replaced = EditorModel::newScreenshotReplacedText;
    const std::string exportFailed = OutputFileError::fromErrno(ENOENT, path("gone/out.png")).description();

    // Ctrl+C over the offer, then Undo: the edited shot comes back with no word of a copy.
    const auto edited = editedShot(14, 10);
    model->dismissToast();
    recordShown();
    play("copy, then undo",
         {{0, [this] { replaceEditsWithANewerShot(); }, replaced.c_str()},
          {1000, [this] { model->copy(ExportPreset(), true); runner.runAll(); }, replaced.c_str()},
          {2000, [this] { pressTheToastsButton(); runner.runAll(); }, ""},
          {6000, nullptr, ""},
          {9000, nullptr, ""}});
    EXPECT_TRUE(model->source()->isSameObject(edited));
    EXPECT_TRUE(model->hasUnsavedWork());
    EXPECT_EQ(shown, std::vector<std::string>{replaced});

    // The same with the newer shot edited after its copy: Undo offers its own way back, and
    // that is all it says.
    SetUp();
    editedShot(14, 10);
    model->dismissToast();
    recordShown();
    play("copy, edit, then undo",
         {{0, [this] { replaceEditsWithANewerShot(); }, replaced.c_str()},
          {1000, [this] { model->copy(ExportPreset(), true); runner.runAll(); }, replaced.c_str()},
          {1500, [this] { slide(model->settings().padding + 4); }, replaced.c_str()},
          {2000, [this] { pressTheToastsButton(); runner.runAll(); }, "Earlier screenshot back"},
          {7999, nullptr, "Earlier screenshot back"},
          {8000, nullptr, ""},
          {12000, nullptr, ""}});
    EXPECT_EQ(shown, (std::vector<std::string>{replaced, "Earlier screenshot back"}));

    // The export sheet open, its folder gone; over the offer the export fails, then Space
    // steps to the next look: the failure comes after the offer, the look's name never.
    SetUp();
    editedShot(160, 100);
    model->exportImage();
    model->dismissToast();
    recordShown();
    play("export fails, then space",
         {{0, [this] { replaceEditsWithANewerShot(); }, replaced.c_str()},
          {1000, [this] { exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")}); runner.runAll(); },
           replaced.c_str()},
          {2000, [this] { model->stepWithinTool(false); runner.runAll(); }, replaced.c_str()},
          {5999, nullptr, replaced.c_str()},
          {6000, nullptr, exportFailed.c_str()},
          {7599, nullptr, exportFailed.c_str()},
          {7600, nullptr, ""},
          {12000, nullptr, ""}});
    EXPECT_EQ(shown, (std::vector<std::string>{replaced, exportFailed}));
}

// Ctrl+V with nothing to paste, Ctrl+Z with nothing to undo and a copy's confirmation answer a
// key: over an offer they are dropped, not said seconds later; without one they show at once.
TEST_F(Toasts, PlainAnswersToKeysAreDroppedOverAnOfferAndShownAtOnceWithout) {
    const std::string replaced = EditorModel::newScreenshotReplacedText;
    const char* const nothingToPaste = "No image on the clipboard — copy one first";
    const auto paste = [this] {
        pasteboard.setContents({});   // what a copy put there is gone
        model->paste(pasteboard);
    };
    const auto undo = [this] { model->undo(); };
    const auto copy = [this] {
        model->copy(ExportPreset(), true);
        runner.runAll();
    };
    editedShot(160, 100);
    model->dismissToast();
    recordShown();
    replaceEditsWithANewerShot();
    const auto size = *model->outputPixelSize(ExportPreset());
    const std::string copied = "Copied — " + std::to_string(int(size.width)) + " × " + std::to_string(int(size.height));
    play("keys over an offer, then without one",
         {{0, nullptr, replaced.c_str()},
          {1000, paste, replaced.c_str()},
          {2000, undo, replaced.c_str()},
          {3000, copy, replaced.c_str()},
          {6000, nullptr, ""},
          {6500, paste, nothingToPaste},
          {7000, undo, "Nothing to undo"},
          {7500, copy, copied.c_str()},
          {9099, nullptr, copied.c_str()},
          {9100, nullptr, ""}});
    EXPECT_EQ(shown, (std::vector<std::string>{replaced, nothingToPaste, "Nothing to undo", copied}));
}

// An export or a quick save says so with "Show in Folder"; what the user does next is
// answered at once, not dropped for the six seconds that toast lasts.
TEST_F(Toasts, AfterAnExportOrAQuickSaveTheNextAnswersShowAtOnce) {
    const std::string exportFailed = OutputFileError::fromErrno(ENOENT, path("gone/out.png")).description();
    const struct {
        const char* name;
        std::function<void()> save;
    } cases[] = {
        {"export",
         [this] {
             model->exportImage();
             exportSheet.end({ExportPreset(), ExportFormat::png, path("out.png")});
         }},
        {"quick save",
         [this] {
             standardDefaults->set("quickSaveFolder", folderPath().string());
             model->quickSave();
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        editedShot(160, 100);
        model->dismissToast();
        recordShown();
        c.save();
        runner.runAll();
        ASSERT_TRUE(model->toast()) << c.name;
        ASSERT_EQ(model->toast()->actionTitle, "Show in Folder") << c.name;
        const std::string saved = toastText();

        const auto size = *model->outputPixelSize(ExportPreset());
        const std::string copied =
            "Copied — " + std::to_string(int(size.width)) + " × " + std::to_string(int(size.height));
        // Another look, one that is announced by its name.
        const auto looks = Look::all(*myLooks);
        qint64 lookIndex = 0;
        while (lookIndex == model->lookIndex() || looks.at(std::size_t(lookIndex)).derivesBackground) ++lookIndex;
        const std::string lookName = looks.at(std::size_t(lookIndex)).name;
        play(c.name,
             {{0, nullptr, saved.c_str()},
              {1000, [this] { model->copy(ExportPreset(), true); runner.runAll(); }, copied.c_str()},
              {2000, [this, lookIndex] { model->applyLook(lookIndex, true); runner.runAll(); }, lookName.c_str()},
              {3000,
               [this] {
                   model->exportImage();
                   exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});
                   runner.runAll();
               },
               exportFailed.c_str()},
              {4599, nullptr, exportFailed.c_str()},
              {4600, nullptr, ""}});
        EXPECT_EQ(shown, (std::vector<std::string>{saved, copied, lookName, exportFailed})) << c.name;
    }
}

// Each way an action fails tells it after the offer, however it failed.
TEST_F(Toasts, EveryKindOfFailureWaitsBehindAnOfferAndShowsAfterIt) {
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string text;
    } cases[] = {
        {"an export into a missing folder",
         [this] {
             model->exportImage();
             exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});
         },
         OutputFileError::fromErrno(ENOENT, path("gone/out.png")).description()},
        {"an opened file that is not an image",
         [this] { model->loadImage(ScreenshotImage::Pasted::file(writeFile(path("notes.png"), Bytes{'n', 'o'}))); },
         ScreenshotImage::unreadableText},
        {"a clipboard image over the limits",
         [this] {
             pasteboard.setContents({{}, {{platform::Pasteboard::pngType, pngHeader(16385, 10)}}});
             model->paste(pasteboard);
         },
         ScreenshotImage::tooLargeText},
    };
    for (const auto& c : cases) {
        SetUp();
        editedShot(160, 100);
        replaceEditsWithANewerShot();
        scheduler.advance(1s);
        c.fail();
        runner.runAll();
        EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText) << c.name;
        scheduler.advance(5s);
        EXPECT_EQ(toastText(), c.text) << c.name;
        scheduler.advance(1600ms);
        EXPECT_EQ(toastText(), "") << c.name;
    }
}

TEST_F(Toasts, DismissingAnOfferBringsUpTheFailureWaitingBehindIt) {
    model->showToast(undoOffer("Undo offer"));
    model->showToast(EditorToast::failure("Couldn't save"));
    model->showToast(EditorToast::plain("Copied"));
    model->dismissToast();
    EXPECT_EQ(toastText(), "Couldn't save");
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
}

// What the arrival says goes up with its picture; a failure said meanwhile comes after it,
// and a further arrival before the picture keeps the failure.
TEST_F(Toasts, AFailureSaidWhileAnArrivalWaitsForItsPictureComesAfterWhatTheArrivalSays) {
    const auto shot = solidImage(64, 40, {200, 210, 220, 255});
    model->loadShot(shot, shot, true);
    model->showToast(EditorToast::failure("Couldn't save"));
    model->loadShot(shot, shot, true);
    EXPECT_FALSE(model->toast());
    runner.runAll();
    EXPECT_EQ(toastText(), "Screenshot beautified");
    scheduler.advance(1600ms);
    EXPECT_EQ(toastText(), "Couldn't save");
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
}

// Emptying the stage takes the failures still waiting with it; an output that fails after it
// still tells.
TEST_F(Toasts, ClearingTheStageDropsTheFailuresWaitingButNotThoseThatComeLater) {
    editedShot(160, 100);
    model->exportImage();
    replaceEditsWithANewerShot();
    model->showToast(EditorToast::failure("Couldn't read that"));
    exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});   // still writing
    model->clearShot();
    EXPECT_FALSE(model->toast());
    runner.runAll();
    EXPECT_EQ(toastText(), OutputFileError::fromErrno(ENOENT, path("gone/out.png")).description());
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
    scheduler.advance(10s);
    EXPECT_FALSE(model->toast()) << "the failure that waited went with the stage";
}

TEST_F(Toasts, PlainTextIsDroppedWhileAToastWithAnActionWaitsForItsPicture) {
    for (const EditorToast& withAction : {undoOffer("Undo offer"), revealToast("Exported shot.png")}) {
        SetUp();
        const auto shot = solidImage(64, 40, {200, 210, 220, 255});
        model->loadShot(shot, shot, false);
        model->showToast(withAction);
        model->showPlainToast("Superseded");
        finishAllRenders();
        EXPECT_EQ(toastText(), withAction.text);
        scheduler.advance(6s);
        EXPECT_FALSE(model->toast()) << withAction.text << ": the notice was dropped, not kept for later";
    }
}

// What a toast keeps while it is said goes once the toast has gone: after its lifetime on
// screen, when a newer toast replaces it, when it is dismissed, or at once when it is dropped
// unsaid; a failure waiting behind an offer keeps it through its own turn on screen.
TEST_F(Toasts, WhatAToastKeepsGoesOnceTheToastHasBeenSaidOrDropped) {
    struct Case {
        const char* name;
        std::function<void(EditorToast)> say;
        std::vector<int> stillKeptAtMs;   // from when it was said
        int goneAtMs;
    };
    const Case cases[] = {
        {"after its lifetime", [this](EditorToast t) { model->showToast(std::move(t)); }, {0, 1599}, 1600},
        {"replaced by a newer toast",
         [this](EditorToast t) {
             model->showToast(std::move(t));
             scheduler.advance(500ms);
             model->showToast(EditorToast::plain("Copied"));
         },
         {}, 0},
        {"dismissed",
         [this](EditorToast t) {
             model->showToast(std::move(t));
             model->dismissToast();
         },
         {}, 0},
        {"dropped under an offer",
         [this](EditorToast t) {
             model->showToast(undoOffer("Screenshot cleared"));
             model->showToast(std::move(t));
         },
         {}, 0},
        {"a failure behind an offer",
         [this](EditorToast t) {
             model->showToast(undoOffer("Screenshot cleared"));
             t.isFailure = true;
             model->showToast(std::move(t));
         },
         {0, 5999, 6000, 7599}, 7600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto kept = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = kept;
        EditorToast toast = EditorToast::plain("Exported out.png");
        toast.keptWhileSaid = std::move(kept);
        c.say(std::move(toast));
        if (model->toast()) {
            EXPECT_FALSE(model->toast()->keptWhileSaid) << "handed on to the views";
        }
        int now = 0;
        for (const int at : c.stillKeptAtMs) {
            scheduler.advance(std::chrono::milliseconds(at - now));
            now = at;
            EXPECT_FALSE(watch.expired()) << "at " << at << " ms";
        }
        scheduler.advance(std::chrono::milliseconds(c.goneAtMs - now));
        EXPECT_TRUE(watch.expired()) << "at " << c.goneAtMs << " ms";
    }
}

TEST_F(Toasts, DismissRemovesTheToastAndStopsItsTimer) {
    model->showToast(EditorToast::plain("A"));
    model->dismissToast();
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(scheduler.pending(), 0u);
    model->dismissToast();
    EXPECT_FALSE(model->toast());
}

TEST_F(Toasts, ClearingTheStageRemovesTheToast) {
    loadShot();
    ASSERT_TRUE(model->toast());
    model->clear();
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(Toasts, TimerOfAModelThatIsGoneDoesNothing) {
    model->showToast(EditorToast::plain("A"));
    model.reset();
    scheduler.advance(2s);
    EXPECT_EQ(scheduler.pending(), 0u);
}

}  // namespace
}  // namespace pelmora::testing
