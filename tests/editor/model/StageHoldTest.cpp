/*
 * Tests a hold on the stage: while any guard from hold() is alive, calls given to whenFree wait,
 * and once the last guard goes they run later, one per turn, through the poster function passed to
 * the StageHold constructor. The fixture keeps each posted turn in a deque, so a test can run them
 * one at a time with nextTurn and read the names that have landed in `landed`. The tests cover
 * running at once while free, waiting and order, a landing that takes a new hold, moved and
 * emptied guards, and a guard that outlives its StageHold.
 */
#include "editor/model/StageHold.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

// A hold whose later turns of the main loop the test takes one by one.
class StageHoldTest : public ::testing::Test {
protected:
    std::deque<std::function<void()>> turns;
    std::vector<std::string> landed;
    // The poster only queues the call, so nothing runs until the test takes a turn and each state
    // between turns can be checked.
    std::unique_ptr<StageHold> stage = std::make_unique<StageHold>([this](std::function<void()> call) {
        turns.push_back(std::move(call));
    });

    std::function<void()> landing(std::string name) {
        // Captures the name by value, so the returned call stays valid after the argument is gone.
        return [this, name] { landed.push_back(name); };
    }

    // Runs the calls asked for so far, one turn each; false when none was asked.
    bool nextTurn() {
        if (turns.empty()) return false;
        // Moves the call out and pops it before calling, so a call that posts another turn only
        // appends to the deque and never touches the one running.
        auto call = std::move(turns.front());
        turns.pop_front();
        call();
        return true;
    }
    void allTurns() {
        while (nextTurn()) {}
    }
};

TEST_F(StageHoldTest, WhileNothingHoldsTheStageALandingGoesOnAtOnce) {
    stage->whenFree(landing("a"));
    EXPECT_EQ(landed, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(stage->isHeld());
    EXPECT_TRUE(turns.empty());
}

TEST_F(StageHoldTest, WhatComesWhileHeldWaitsForTheLastHoldAndGoesOnInOrderOneATurn) {
    auto sheet = std::make_optional(stage->hold());
    auto question = std::make_optional(stage->hold());
    stage->whenFree(landing("a"));
    stage->whenFree(landing("b"));
    EXPECT_TRUE(landed.empty());
    EXPECT_EQ(stage->waiting(), 2u);

    question.reset();
    allTurns();
    EXPECT_TRUE(landed.empty()) << "the sheet still holds the stage";
    EXPECT_TRUE(stage->isHeld());

    // Releasing the last hold posts the landings instead of running them inside the release.
    sheet.reset();
    EXPECT_FALSE(stage->isHeld());
    EXPECT_TRUE(landed.empty()) << "nothing lands inside the sheet's own completion";
    // Nothing holds the stage here, yet "a" and "b" still wait, so "c" queues behind them instead
    // of running at once as in the first test.
    stage->whenFree(landing("c"));   // behind those already waiting
    ASSERT_TRUE(nextTurn());
    EXPECT_EQ(landed, (std::vector<std::string>{"a"}));
    ASSERT_TRUE(nextTurn());
    EXPECT_EQ(landed, (std::vector<std::string>{"a", "b"}));
    allTurns();
    EXPECT_EQ(landed, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(stage->waiting(), 0u);
}

TEST_F(StageHoldTest, ALandingThatPutsUpAQuestionKeepsTheOthersWaitingUntilItIsAnswered) {
    std::optional<StageHold::Guard> question;
    {
        const StageHold::Guard sheet = stage->hold();
        stage->whenFree([&] {
            landed.push_back("asks");
            // Takes a new hold inside its own turn, so "after" stays waiting (waiting() is 1)
            // until that hold goes.
            question = stage->hold();
        });
        stage->whenFree(landing("after"));
    }
    allTurns();
    EXPECT_EQ(landed, (std::vector<std::string>{"asks"}));
    EXPECT_EQ(stage->waiting(), 1u);

    question->release();
    // The second release changes nothing: "after" lands exactly once.
    question->release();   // once only
    allTurns();
    EXPECT_EQ(landed, (std::vector<std::string>{"asks", "after"}));
}

TEST_F(StageHoldTest, AMovedGuardHoldsOnceAndOneOutlivingTheHoldDoesNothing) {
    StageHold::Guard first = stage->hold();
    StageHold::Guard second = std::move(first);
    // Releasing the moved-from guard leaves the hold that was moved into `second`.
    first.release();
    EXPECT_TRUE(stage->isHeld()) << "the moved-from guard holds nothing";
    stage->whenFree(landing("a"));
    // Assigning an empty guard gives up the hold `second` carried, which frees the stage.
    second = StageHold::Guard();
    allTurns();
    EXPECT_EQ(landed, (std::vector<std::string>{"a"}));

    StageHold::Guard late = stage->hold();
    stage->whenFree(landing("never"));
    // The StageHold goes before its guard; the later release and turns do nothing, so "never"
    // never lands.
    stage.reset();
    late.release();
    allTurns();
    EXPECT_EQ(landed, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace pelmora
