/*
 * Tests the walkthrough of editor tips. nextTips picks three of the four callouts (tools, tilt,
 * copy, depth) from a place in the rotation stored under "tip.next" in the app defaults, so the
 * rotation carries on into a new model. A shot that arrives while the editor is on screen shows
 * the space tip and steps through the callouts every five seconds on the scheduler; while off
 * screen the walkthrough waits for editorDidAppear. Each walkthrough has a number in the guidance,
 * so steps scheduled for one that is stopped or overtaken do nothing.
 */
#include <limits>
#include <string>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

using Tips = std::vector<EditorTip>;
using enum EditorTip;

class Walkthrough : public EditorModelTest {
protected:
    std::optional<EditorTip> callout() const { return model->guidance().callout; }

    // A shot on stage without letting any time pass.
    void putShot() {
        const auto shot = solidImage(64, 40, {200, 210, 220, 255});
        model->loadShot(shot, shot, true);
    }
};

TEST_F(Walkthrough, TheCalloutsRotateThroughTheFourFromOneWalkthroughToTheNext) {
    // Each call moves the start on by three in the cycle tools, tilt, copy, depth: index 0, then 3
    // (depth), then 6 mod 4 = 2 (copy), and so on.
    const Tips expected[] = {
        {tools, tilt, copy}, {depth, tools, tilt}, {copy, depth, tools}, {tilt, copy, depth}, {tools, tilt, copy},
    };
    for (const auto& tips : expected) EXPECT_EQ(model->nextTips(), tips);
}

TEST_F(Walkthrough, TheRotationStartsWhereTheStoredPlaceSays) {
    struct Case {
        const char* name;
        std::optional<platform::Defaults::Value> stored;
        EditorTip first;
        std::int64_t storedAfter;
    };
    // A stored 6 wraps to 6 mod 4 = 2 (copy) and stores 5 mod 4 = 1. A stored -1 wraps to 3
    // (depth) and stores 6 mod 4 = 2. The smallest integer, text and a fraction all start at tools
    // and store 3.
    const Case cases[] = {
        {"nothing stored", std::nullopt, tools, 3},
        {"6 wraps to copy", std::int64_t(6), copy, 1},
        {"-1 wraps to depth", std::int64_t(-1), depth, 2},
        {"the smallest integer", std::numeric_limits<std::int64_t>::min(), tools, 3},
        {"not a number", std::string("two"), tools, 3},
        {"a fraction", 1.5, tools, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the key first, so the value left by the case before it does not leak
        // in.
        appDefaults->remove("tip.next");
        if (c.stored) appDefaults->set("tip.next", *c.stored);
        EXPECT_EQ(model->nextTips().front(), c.first);
        EXPECT_EQ(appDefaults->integer("tip.next"), c.storedAfter);
    }
}

TEST_F(Walkthrough, TheRotationCarriesOnInANewModel) {
    model->editorDidAppear();
    loadShot();
    EXPECT_EQ(callout(), tools);
    // The new model reads the place the first one stored, so its walkthrough starts at depth.
    makeModel();
    model->editorDidAppear();
    loadShot();
    EXPECT_EQ(callout(), depth);
}

TEST_F(Walkthrough, ANewShotShowsTheSpaceTipAndACalloutEveryFiveSeconds) {
    model->editorDidAppear();
    putShot();
    EXPECT_EQ(model->guidance().tip, space);
    // Callouts change every 5000 ms, and after the third one no callout shows.
    const std::optional<EditorTip> expected[] = {tools, tilt, copy, std::nullopt, std::nullopt};
    for (const auto& tip : expected) {
        EXPECT_EQ(callout(), tip);
        // At 4999 ms the callout is unchanged; the last millisecond moves it on.
        scheduler.advance(4999ms);
        EXPECT_EQ(callout(), tip);
        scheduler.advance(1ms);
    }
    EXPECT_EQ(model->guidance().tip, space);   // stays until something removes it
}

TEST_F(Walkthrough, ASecondShotStopsTheFirstWalkthrough) {
    model->editorDidAppear();
    putShot();   // [tools, tilt, copy]
    scheduler.advance(3s);
    // The second shot, 3 s in, starts the next rotation, so it begins at depth.
    putShot();   // [depth, tools, tilt]
    EXPECT_EQ(callout(), depth);
    // The first walkthrough's 5 s step fires here but is overtaken, so the callout stays; the
    // second walkthrough moves on at 8 s.
    scheduler.advance(2s);   // the first walkthrough wakes and finds itself overtaken
    EXPECT_EQ(callout(), depth);
    scheduler.advance(3s);
    EXPECT_EQ(callout(), tools);
    scheduler.advance(5s);
    EXPECT_EQ(callout(), tilt);
    scheduler.advance(5s);
    EXPECT_EQ(callout(), std::nullopt);
}

TEST_F(Walkthrough, RemovingTheCalloutEndsTheWalkthrough) {
    model->editorDidAppear();
    loadShot();
    auto guidance = model->guidance();
    guidance.callout.reset();
    // Setting guidance without a callout ends the walkthrough, and its later steps show nothing.
    model->setGuidance(guidance);
    scheduler.advance(20s);
    EXPECT_EQ(callout(), std::nullopt);
}

TEST_F(Walkthrough, AShotWhileOffScreenWaitsForTheEditorToAppear) {
    loadShot();
    // Off screen the tips only wait: no tip shows, and time passing does not start them.
    EXPECT_TRUE(model->guidance().hasTipsWaiting);
    EXPECT_EQ(model->guidance().tip, std::nullopt);
    scheduler.advance(10s);
    model->editorDidAppear();
    EXPECT_FALSE(model->guidance().hasTipsWaiting);
    EXPECT_EQ(model->guidance().tip, space);
    EXPECT_EQ(callout(), tools);
}

TEST_F(Walkthrough, LeavingTheScreenWithKeepPutsAShowingWalkthroughBackToWait) {
    model->editorDidAppear();
    loadShot();
    const auto walkthrough = model->guidance().walkthrough;
    model->editorDidDisappear(true);
    EXPECT_FALSE(model->guidance().isOnScreen);
    EXPECT_TRUE(model->guidance().hasTipsWaiting);
    EXPECT_EQ(callout(), std::nullopt);
    EXPECT_EQ(model->guidance().tip, space);
    // Leaving bumps the walkthrough number, so the steps already scheduled find themselves stale.
    EXPECT_EQ(model->guidance().walkthrough, walkthrough + 1);
    scheduler.advance(5s);
    EXPECT_EQ(callout(), std::nullopt);   // the old walkthrough stopped
    model->editorDidAppear();
    // On return a fresh walkthrough starts at the next place in the rotation, depth.
    EXPECT_EQ(callout(), depth);
}

TEST_F(Walkthrough, LeavingTheScreenWithKeepWhileNothingShowsOnlyMarksItOffScreen) {
    model->editorDidAppear();
    auto expected = model->guidance();
    model->editorDidDisappear(true);
    expected.isOnScreen = false;
    // With no walkthrough showing, only isOnScreen changes.
    EXPECT_EQ(model->guidance(), expected);
}

TEST_F(Walkthrough, ClosingTheWindowDropsAWaitingWalkthroughAndTheNextShotStartsANewOne) {
    loadShot();
    // Closing without keeping drops the waiting tips; the next shot's walkthrough still starts at
    // tools.
    model->editorDidDisappear(false);
    EXPECT_FALSE(model->guidance().hasTipsWaiting);
    model->editorDidAppear();
    EXPECT_EQ(model->guidance().tip, std::nullopt);
    loadShot();
    EXPECT_EQ(callout(), tools);
}

TEST_F(Walkthrough, AModelThatGoesEndsItsWalkthrough) {
    model->editorDidAppear();
    loadShot();
    model.reset();
    scheduler.advance(20s);   // the waiting steps find the model gone
    // The test passes if the pending steps run without touching the destroyed model.
    SUCCEED();
}

}  // namespace
}  // namespace pelmora::testing
