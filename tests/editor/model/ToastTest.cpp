#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

class Toasts : public EditorModelTest {
protected:
    EditorToast withAction(std::string text) {
        EditorToast toast = EditorToast::plain(std::move(text));
        toast.actionTitle = "Undo";
        toast.action = [this] { ++actionsRun; };
        return toast;
    }
    int actionsRun = 0;
};

TEST_F(Toasts, PlainToastGoesAfterOnePointSixSecondsAndOneWithAnActionAfterSix) {
    model->showToast(EditorToast::plain("Copied"));
    scheduler.advance(1599ms);
    EXPECT_TRUE(model->toast());
    scheduler.advance(1ms);
    EXPECT_FALSE(model->toast());

    model->showToast(withAction("New screenshot replaced the one you were editing"));
    scheduler.advance(5999ms);
    EXPECT_TRUE(model->toast());
    scheduler.advance(1ms);
    EXPECT_FALSE(model->toast());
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

TEST_F(Toasts, PlainTextNeverHidesAnOfferButReplacesAnotherPlainToast) {
    model->showToast(withAction("Undo offer"));
    scheduler.advance(2s);
    model->showPlainToast("Superseded");
    EXPECT_EQ(model->toast()->text, "Undo offer");
    scheduler.advance(3999ms);
    EXPECT_TRUE(model->toast());
    scheduler.advance(1ms);
    EXPECT_FALSE(model->toast());

    model->showToast(EditorToast::plain("Copied"));
    model->showPlainToast("Superseded");
    EXPECT_EQ(model->toast()->text, "Superseded");
}

// Toasts said at given moments, and what is on screen at later moments: an offer stays its
// whole six seconds, counted from when it went up, whatever is said meanwhile; only a newer
// offer replaces it; what has no action waits behind it (the newest such toast) and shows next.
TEST_F(Toasts, AnOfferStaysItsWholeLifetimeAndOnlyANewerOfferReplacesIt) {
    struct Said {
        int atMs;
        const char* text;
        bool offer;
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
    const Case cases[] = {
        {"offer, then a plain toast",
         {{0, "Undo offer", true}, {1000, "Copied", false}},
         {{1000, "Undo offer"}, {5999, "Undo offer"}, {6000, "Copied"}, {7599, "Copied"}, {7600, ""}}},
        {"plain toast, then an offer",
         {{0, "Copied", false}, {1000, "Undo offer", true}},
         {{1000, "Undo offer"}, {1600, "Undo offer"}, {6999, "Undo offer"}, {7000, ""}}},
        {"offer, then a newer offer",
         {{0, "Undo offer", true}, {2000, "Exported", true}},
         {{2000, "Exported"}, {7999, "Exported"}, {8000, ""}}},
        {"offer, then two plain toasts: the newer one waits",
         {{0, "Undo offer", true}, {1000, "Copied", false}, {2000, "3D on", false}},
         {{5999, "Undo offer"}, {6000, "3D on"}, {7600, ""}}},
        {"offer, a plain toast, then a newer offer: the plain one waits behind that too",
         {{0, "Undo offer", true}, {1000, "Copied", false}, {2000, "Exported", true}},
         {{2000, "Exported"}, {8000, "Copied"}, {9600, ""}}},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<std::pair<int, std::function<void()>>> steps;
        for (const auto& said : c.said) {
            steps.emplace_back(said.atMs, [this, said] {
                model->showToast(said.offer ? withAction(said.text) : EditorToast::plain(said.text));
            });
        }
        for (const auto& seen : c.seen) {
            steps.emplace_back(seen.atMs, [this, seen, &c] {
                EXPECT_EQ(model->toast() ? model->toast()->text : "", seen.text) << c.name << " at " << seen.atMs;
            });
        }
        // Stable: what is said at a moment comes before what is looked at then.
        std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int now = 0;
        for (auto& [at, step] : steps) {
            scheduler.advance(std::chrono::milliseconds(at - now));
            now = at;
            step();
        }
    }
}

TEST_F(Toasts, DismissingAnOfferBringsUpTheToastWaitingBehindIt) {
    model->showToast(withAction("Undo offer"));
    model->showToast(EditorToast::plain("Copied"));
    model->dismissToast();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Copied");
    scheduler.advance(1600ms);
    EXPECT_FALSE(model->toast());
}

TEST_F(Toasts, PlainTextIsDroppedWhileAnOfferWaitsForItsPicture) {
    const auto shot = solidImage(64, 40, {200, 210, 220, 255});
    model->loadShot(shot, shot, false);
    model->showToast(withAction("Undo offer"));
    model->showPlainToast("Superseded");
    finishAllRenders();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Undo offer");
    scheduler.advance(6s);
    EXPECT_FALSE(model->toast()) << "the notice was dropped, not kept for later";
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
