/*
 * Tests the editor model's adjustments on a loaded shot. They cover which settings count as
 * differing from the current look, and reset as one undoable step whose toast names the look. They
 * also cover how border width is clamped, how a border that comes into being picks a contrasting
 * colour, how setting a colour ends edge matching, and how edge matching gives a border a width.
 * The fixture loads a shot and dismisses its toast, and change() reads the whole settings, edits
 * them and writes them back in one call. Each parameterised suite names its tests after the case
 * names.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <QColor>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"

namespace pelmora::testing {
namespace {

class Adjustments : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        loadShot();
        // Cleared so that toast checks see only toasts from the test's own actions.
        model->dismissToast();
    }

    void change(const std::function<void(BeautifySettings&)>& edit) {
        auto settings = model->settings();
        edit(settings);
        model->setSettings(settings);
    }

    // The look now applied, found by the model's index into Look::all over the saved looks.
    Look look() const { return Look::all(*myLooks)[std::size_t(model->lookIndex())]; }
};

TEST_F(Adjustments, FreshLookHasNothingToResetAndResetStaysSilent) {
    EXPECT_FALSE(model->adjustmentsDifferFromLook());
    model->resetAdjustments();
    // A reset with nothing to reset makes neither a toast nor an undo step.
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(model->undoStack().empty());
}

struct AdjustCase {
    const char* name;
    std::function<void(BeautifySettings&)> edit;
    bool differs;
};

class AdjustDifference : public Adjustments, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustDifference, OnlyTheFiveAdjustValuesCount) {
    // Each case makes one small change; frame and tilt changes leave the result false.
    change(GetParam().edit);
    EXPECT_EQ(model->adjustmentsDifferFromLook(), GetParam().differs);
}

INSTANTIATE_TEST_SUITE_P(
    EditorModel, AdjustDifference,
    ::testing::Values(
        AdjustCase{"Padding", [](BeautifySettings& s) { s.padding += 0.01; }, true},
        AdjustCase{"Corners", [](BeautifySettings& s) { s.cornerRadius += 0.01; }, true},
        AdjustCase{"ShadowBlur", [](BeautifySettings& s) { s.shadow.blur += 0.001; }, true},
        AdjustCase{"Light", [](BeautifySettings& s) { s.light.strength += 0.1; }, true},
        AdjustCase{"BorderAlphaOnly", [](BeautifySettings& s) { s.inset.color.alpha = 0.5; }, true},
        AdjustCase{"MatchedEdgeOnly", [](BeautifySettings& s) { s.inset.matchesEdge = true; }, true},
        AdjustCase{"FrameIsNoAdjustment", [](BeautifySettings& s) { s.frame = FrameStyle::glass; }, false},
        AdjustCase{"TiltIsNoAdjustment", [](BeautifySettings& s) { s.tilt.pan = 20; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Adjustments, ResetPutsAllFiveBackAsOneUndoStep) {
    change([](BeautifySettings& s) {
        s.padding = 0.4;
        s.cornerRadius = 0.3;
        s.shadow = {0.9, 0.2, 0.1};
        s.light = {0.9};
        s.inset = {0.05, {1, 0, 0, 1}, true};
    });
    clock.advance(1s);
    const auto edited = model->settings();
    const auto steps = model->undoStack().size();

    model->resetAdjustments();
    EXPECT_FALSE(model->adjustmentsDifferFromLook());
    // All five values are reset together as exactly one added undo step.
    EXPECT_EQ(model->undoStack().size(), steps + 1);
    EXPECT_EQ(model->toast()->text, "Back to " + look().name);

    model->undo();
    // One undo restores every edited value at once.
    EXPECT_EQ(model->settings(), edited);
}

TEST_F(Adjustments, ResetNamesASavedLookToo) {
    // After this look is saved and applied, the reset toast uses its own name.
    ASSERT_TRUE(myLooks->save({SavedLook{"mine-1", "Night desk", "sky", model->settings(), true, true}}));
    model->applyLook(14, false);
    change([](BeautifySettings& s) { s.padding = 0.33; });
    model->resetAdjustments();
    EXPECT_EQ(model->toast()->text, "Back to Night desk");
}

struct WidthCase {
    double requested;
    double stored;
};

class BorderWidth : public Adjustments, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(BorderWidth, IsHeldWithinZeroAndTwelveHundredths) {
    // Clamped to [0, 0.12]: 0.5 becomes 0.12 and -1 becomes 0. NaN and infinity both give 0, but
    // the finite 1e300 gives 0.12. Every call also leaves a settle pending.
    model->setBorderWidth(GetParam().requested);
    EXPECT_EQ(model->settings().inset.width, GetParam().stored);
    EXPECT_TRUE(model->isSettlePending());
}

INSTANTIATE_TEST_SUITE_P(
    EditorModel, BorderWidth,
    ::testing::Values(WidthCase{0.05, 0.05}, WidthCase{0.5, 0.12}, WidthCase{-1, 0},
                      WidthCase{std::numeric_limits<double>::quiet_NaN(), 0},
                      WidthCase{std::numeric_limits<double>::infinity(), 0}, WidthCase{1e300, 0.12}));

struct ContrastCase {
    const char* name;
    Background backdrop;
    RGBAColor border;
    RGBAColor expected;
};

class BorderContrast : public Adjustments, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(BorderContrast, ABorderThatComesIntoBeingStandsOutAgainstTheBackdrop) {
    change([](BeautifySettings& s) {
        s.background = GetParam().backdrop;
        // Width 0 means setBorderWidth below brings the border into being, which is when its
        // colour is checked.
        s.inset = {0, GetParam().border, false};
    });
    model->setBorderWidth(0.03);
    // A colour close to the backdrop is replaced: border 0.15 on a 0.1 backdrop turns white, and
    // 0.85 on 0.9 turns slate. A red border on dark, or any border on a transparent backdrop,
    // keeps its colour.
    EXPECT_EQ(model->settings().inset.color, GetParam().expected);
}

constexpr RGBAColor white{1, 1, 1, 1};
constexpr RGBAColor slate{0.13, 0.13, 0.15, 1};

INSTANTIATE_TEST_SUITE_P(
    EditorModel, BorderContrast,
    ::testing::Values(
        ContrastCase{"DarkBackdropTurnsAClashingBorderWhite", Background::solid({0.1, 0.1, 0.1, 1}),
                     {0.15, 0.15, 0.15, 1}, white},
        ContrastCase{"LightBackdropTurnsItDarkSlate", Background::solid({0.9, 0.9, 0.9, 1}),
                     {0.85, 0.85, 0.85, 1}, slate},
        ContrastCase{"ContrastingBorderKeepsItsColour", Background::solid({0.1, 0.1, 0.1, 1}),
                     {0.8, 0.2, 0.2, 1}, {0.8, 0.2, 0.2, 1}},
        ContrastCase{"TransparentBackdropKeepsTheColour", Background::transparent(),
                     {0.15, 0.15, 0.15, 1}, {0.15, 0.15, 0.15, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Adjustments, WideningAnExistingBorderNeverChangesItsColour) {
    const RGBAColor clashing{0.12, 0.12, 0.12, 1};
    change([&](BeautifySettings& s) {
        s.background = Background::solid({0.1, 0.1, 0.1, 1});
        s.inset = {0.02, clashing, false};
    });
    // The border already has width 0.02, so widening keeps even a colour that clashes with the
    // backdrop.
    model->setBorderWidth(0.06);
    EXPECT_EQ(model->settings().inset.color, clashing);
}

TEST_F(Adjustments, ChoosingABorderColourEndsEdgeMatching) {
    change([](BeautifySettings& s) { s.inset = {0.04, {0, 0, 0, 1}, true}; });
    // Setting a colour turns edge matching off and leaves the width at 0.04.
    model->setBorderColor(QColor::fromRgbF(1, 0.5, 0, 1));
    EXPECT_FALSE(model->settings().inset.matchesEdge);
    // Qt keeps 16 bits a component.
    const RGBAColor color = model->settings().inset.color;
    EXPECT_NEAR(color.red, 1, 1e-4);
    EXPECT_NEAR(color.green, 0.5, 1e-4);
    EXPECT_NEAR(color.blue, 0, 1e-4);
    EXPECT_NEAR(color.alpha, 1, 1e-4);
    EXPECT_EQ(model->settings().inset.width, 0.04);
}

TEST_F(Adjustments, AnInvalidColourIsIgnored) {
    change([](BeautifySettings& s) { s.inset = {0.04, {0, 0, 0, 1}, true}; });
    const auto before = model->settings();
    model->setBorderColor(QColor());
    // The invalid colour leaves everything unchanged, edge matching included.
    EXPECT_EQ(model->settings(), before);
}

struct MatchCase {
    double width;
    bool on;
    double expectedWidth;
};

class MatchEdge : public Adjustments, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchEdge, TurningMatchingOnGivesAMissingBorderAWidth) {
    change([](BeautifySettings& s) { s.inset.width = GetParam().width; });
    // Turning matching on gives a zero width 0.025 and keeps a nonzero one. Turning it off never
    // changes the width.
    model->setBorderMatchesEdge(GetParam().on);
    EXPECT_EQ(model->settings().inset.matchesEdge, GetParam().on);
    EXPECT_EQ(model->settings().inset.width, GetParam().expectedWidth);
}

INSTANTIATE_TEST_SUITE_P(EditorModel, MatchEdge,
                         ::testing::Values(MatchCase{0, true, 0.025}, MatchCase{0.07, true, 0.07},
                                           MatchCase{0.07, false, 0.07}, MatchCase{0, false, 0}));

}  // namespace
}  // namespace pelmora::testing
