// The border colour field: its chip names, its chosen chip, and its popover as the user
// works it, Custom… through a scripted colour panel.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/panels/BorderColorPanel.h"
#include "editor/panels/ColorField.h"
#include "editor/panels/ColorFieldChoices.h"
#include "kit/BarButton.h"
#include "platform/desktop/ColorPanel.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {
namespace {

// A colour as three fractions and the name colorName should give it.
struct NameCase {
    double red, green, blue;
    const char* name;
};

class ColorNameTest : public ::testing::TestWithParam<NameCase> {};

// A colour within 0.02 of a chip takes that chip's name; otherwise its hex code is used.
TEST_P(ColorNameTest, NamesTheFirstChipWithinTwoHundredthsElseTheHexCode) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ColorField::colorName(c.red, c.green, c.blue), QString::fromUtf8(c.name));
}

// Paper is off by 0.01 in two channels and Graphite by 0.0199 in blue, both still inside. A red of
// exactly 0.02 is outside. 0.5 × 255 = 127.5 rounds up to 0x80. Out-of-range inputs are clamped
// per channel: -0.3 gives 00, 2.0 gives FF, and NaN gives 00.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColorNameTest,
    ::testing::Values(NameCase{1, 1, 1, "White"}, NameCase{0, 0, 0, "Black"},
                      NameCase{242 / 255.0 + 0.01, 242 / 255.0 - 0.01, 245 / 255.0, "Paper"},
                      NameCase{58 / 255.0, 58 / 255.0, 62 / 255.0 + 0.0199, "Graphite"},
                      NameCase{0.02, 0, 0, "#050000"},   // exactly 0.02 away: no chip
                      NameCase{1, 0.5, 0, "#FF8000"},    // 127.5 rounds away from zero
                      NameCase{-0.3, 2.0, std::numeric_limits<double>::quiet_NaN(), "#00FF00"}));

// Eight chips in table order, each fully opaque.
TEST(ColorFieldChipsTest, EightChipsInTableOrderAllOpaque) {
    const auto& chips = ColorField::chips();
    ASSERT_EQ(chips.size(), 8u);
    QStringList names;
    for (const auto& chip : chips) {
        names << chip.name;
        EXPECT_EQ(chip.color.alpha, 1);
    }
    EXPECT_EQ(names, QStringList({"White", "Paper", "Light grey", "Grey", "Slate", "Graphite", "Near black", "Black"}));
}

// Paper is (242, 242, 245). One step off in red still counts, and alpha is ignored. Six steps off
// in red does not count, and match-edge rules out any chip.
TEST(ColorFieldChipsTest, AChipIsChosenByRedGreenAndBlueOnlyAndNeverWhileMatchingTheEdge) {
    const ColorChip& paper = ColorField::chips()[1];
    EXPECT_TRUE(ColorField::isChipChosen(paper, QColor(243, 242, 245), false));
    EXPECT_TRUE(ColorField::isChipChosen(paper, QColor(242, 242, 245, 40), false));
    EXPECT_FALSE(ColorField::isChipChosen(paper, QColor(243, 242, 245), true));
    EXPECT_FALSE(ColorField::isChipChosen(paper, QColor(248, 242, 245), false));
}

// A host that keeps the bound values itself, as the Colour tile keeps them in the model.
class ColorFieldTest : public ::testing::Test {
protected:
    // Animations are off, and the shared bridge is cleared before being pointed at this test's
    // scripted panel.
    void SetUp() override {
        platform::Motion::setAnimationsOff(true);
        BorderColorPanel::shared().detach();
        BorderColorPanel::shared().usePanel(&panel);
    }
    // The field goes first, then the bridge is detached and emptied, so it keeps no pointer to
    // this fixture's panel.
    void TearDown() override {
        field.reset();
        BorderColorPanel::shared().detach();
        BorderColorPanel::shared().usePanel(nullptr);
        platform::Motion::setAnimationsOff(false);
    }

    // Each binding reads or writes a fixture member and then refreshes the field, as the model
    // would notify the Colour tile. The match-edge bindings are set only on request, which decides
    // whether the popover offers that row.
    void makeField(bool withMatchEdge) {
        ColorField::Bindings b;
        b.color = [this] { return color; };
        b.setColor = [this](const QColor& c) {
            color = c;
            // Guarded because the Custom test destroys the field while the colour panel can still
            // call setColor.
            if (field) field->refresh();
        };
        b.isPresented = [this] { return presented; };
        b.setPresented = [this](bool on) {
            presented = on;
            if (field) field->refresh();
        };
        if (withMatchEdge) {
            b.matchesEdge = [this] { return matchesEdge; };
            b.setMatchesEdge = [this](bool on) {
                matchesEdge = on;
                if (field) field->refresh();
            };
        }
        field = std::make_unique<ColorField>(std::move(b));
        field->resize(88, 18);
        field->show();
    }

    // Point (10, 9) lies on the swatch inside the 88×18 field.
    void clickField() { QTest::mouseClick(field.get(), Qt::LeftButton, {}, {10, 9}); }
    // Asserts that the popover exists, clicks it, then lets its close be processed before the
    // caller checks anything.
    void clickChoice(QPointF at) {
        ASSERT_NE(field->choices(), nullptr);
        QTest::mouseClick(field->choices(), Qt::LeftButton, {}, at.toPoint());
        QApplication::processEvents();
    }

    platform::ScriptedColorPanel panel;
    // The starting colour, which tests compare against after actions that must not change it.
    QColor color = QColor(10, 20, 30);
    bool presented = false;
    bool matchesEdge = false;
    std::unique_ptr<ColorField> field;
};

// The first click opens the popover and sets presented. A second click on the field closes it, and
// the choices are gone.
TEST_F(ColorFieldTest, AClickOnTheSwatchOpensThePopoverAndAnotherClosesIt) {
    makeField(true);
    clickField();
    EXPECT_TRUE(presented);
    ASSERT_NE(field->popover(), nullptr);
    EXPECT_TRUE(field->popover()->isVisible());
    clickField();
    QApplication::processEvents();
    EXPECT_FALSE(presented);
    EXPECT_EQ(field->choices(), nullptr);
}

// Closing the popover directly, not through the field, still writes false to presented.
TEST_F(ColorFieldTest, ClosingThePopoverByItselfWritesFalseThroughTheBinding) {
    makeField(true);
    clickField();
    field->popover()->close();
    EXPECT_FALSE(presented);
}

// Paper sets (242, 242, 245), turns match-edge off and closes the popover.
TEST_F(ColorFieldTest, AChipSetsTheColourEndsMatchEdgeAndClosesThePopover) {
    matchesEdge = true;
    makeField(true);
    clickField();
    clickChoice(field->choices()->chipRect(1).center());   // Paper
    EXPECT_EQ(color, QColor(242, 242, 245));
    EXPECT_FALSE(matchesEdge);
    EXPECT_FALSE(presented);
}

// The match-edge row leaves the bound colour at its starting (10, 20, 30).
TEST_F(ColorFieldTest, MatchEdgeTurnsItOnAndClosesWithoutChangingTheColour) {
    makeField(true);
    clickField();
    clickChoice(field->choices()->matchEdgeRowRect().center());
    EXPECT_TRUE(matchesEdge);
    EXPECT_FALSE(presented);
    EXPECT_EQ(color, QColor(10, 20, 30));
}

// Without match-edge bindings the row rect is empty and the chips start near the top, above 40 px.
// A field built with all six bindings, whose match-edge getter returns false, reports not
// matching.
TEST_F(ColorFieldTest, WithoutMatchEdgeThePopoverOffersNoRowAndStartsWithTheChips) {
    makeField(false);
    clickField();
    ColorFieldChoices* choices = field->choices();
    ASSERT_NE(choices, nullptr);
    EXPECT_TRUE(choices->matchEdgeRowRect().isEmpty());
    EXPECT_LT(choices->chipRect(0).top(), 40);
    ColorField withRow({[] { return QColor(Qt::white); }, [](const QColor&) {}, [] { return false; }, [](bool) {},
                        [] { return false; }, [](bool) {}});
    EXPECT_FALSE(withRow.bindings().isMatchingEdge());
}

// The chosen chip's outline, one pixel below its top, is in accent while other chips' outlines are
// not. Once match-edge is on, the accent moves to the row, 12 px in from its left edge.
TEST_F(ColorFieldTest, ThePopoverShowsTheChosenChipInAccentAndNoneWhileMatchingTheEdge) {
    color = QColor(243, 242, 245);
    makeField(true);
    clickField();
    ColorFieldChoices* choices = field->choices();
    choices->setPalette(platform::lightViewPalette());
    const QImage shot = choices->grab().toImage();
    const QColor accent = platform::ViewPalette::from(platform::lightViewPalette()).accent;
    const QRectF paper = choices->chipRect(1);
    const QRectF white = choices->chipRect(0);
    EXPECT_EQ(shot.pixelColor(QPoint(int(paper.center().x()), int(paper.top()) + 1)), accent);
    EXPECT_NE(shot.pixelColor(QPoint(int(white.center().x()), int(white.top()) + 1)), accent);
    matchesEdge = true;
    field->refresh();
    const QImage matching = choices->grab().toImage();
    const QRectF row = choices->matchEdgeRowRect();
    EXPECT_NE(matching.pixelColor(QPoint(int(paper.center().x()), int(paper.top()) + 1)), accent);
    EXPECT_EQ(matching.pixelColor(QPoint(int(row.left()) + 12, int(row.top()) + 1)), accent);
}

// Custom closes the popover first, then shows the panel seeded with the bound colour (red 10/255).
// A pick of 0.5 green arrives as 128 and ends match-edge. After the field is destroyed, a further
// pick still writes the bound colour.
TEST_F(ColorFieldTest, CustomClosesThePopoverThenDrivesTheColourPanelWhichEndsMatchEdge) {
    matchesEdge = true;
    makeField(true);
    clickField();
    std::vector<bool> presentedWhenShown;
    QTest::mouseClick(field->choices()->customButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(presented);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(BorderColorPanel::shared().isDriving());
    EXPECT_NEAR(panel.color().red, 10 / 255.0, 1e-3);
    panel.pick({0.0, 0.5, 1.0, 1});
    EXPECT_FALSE(matchesEdge);
    EXPECT_EQ(color.green(), 128);
    EXPECT_FALSE(presented);
    // The connection outlives the field.
    field.reset();
    panel.pick({1, 0, 0, 1});
    EXPECT_EQ(color, QColor(255, 0, 0));
}

// While match-edge is on, the swatch at (10, 9) shows the given edge colour. With it off, the
// swatch shows the bound colour.
TEST_F(ColorFieldTest, TheInPlaceSwatchShowsTheEdgeColourWhileMatchingTheEdge) {
    matchesEdge = true;
    makeField(true);
    field->setEdgeColor(RGBAColor{0, 0.5, 0, 1});
    const QImage shot = field->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 9), QColor(0, 128, 0));
    matchesEdge = false;
    field->refresh();
    EXPECT_EQ(field->grab().toImage().pixelColor(10, 9), QColor(10, 20, 30));
}

}  // namespace
}  // namespace pelmora
