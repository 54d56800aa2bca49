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
