// The tool row chooses and turns off tools through the model and marks the chosen one.
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/ToolRow.h"
#include "kit/BarButton.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora::testing {
namespace {

// Each test builds a row on the fixture's model with animations off, so plate and tint are read at
// their settled places.
class ToolRowTest : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // Clicking at the centre keeps both press and release inside the button.
    static void click(BarButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // Maps the button's origin into row coordinates, the space highlightRect is given in, so the
    // two can be compared exactly.
    static QRectF boundsIn(const ToolRow& row, const QWidget* b) {
        return QRectF(QRect(b->mapTo(&row, QPoint(0, 0)), b->size()));
    }
};

TEST_F(ToolRowTest, AClickChoosesTheToolAndASecondClickTurnsItOff) {
    loadShot();
    ToolRow row(*model, true);
    row.show();
    // Clicking a different tool moves the choice straight to it, with no step through no tool.
    for (const EditorTool tool : allEditorTools) {
        click(row.button(tool));
        EXPECT_EQ(model->tool(), tool);
    }
    // A click on the tool already chosen leaves no tool chosen.
    click(row.button(EditorTool::adjust));
    EXPECT_FALSE(model->tool());
}

TEST_F(ToolRowTest, OnlyTheChosenToolIsTintedAndThePlateSitsExactlyBehindIt) {
    loadShot();
    ToolRow row(*model, true);
    row.show();
    // With no tool chosen there is no plate and no button tints its label.
    EXPECT_TRUE(row.highlightRect().isEmpty());
    for (const EditorTool tool : allEditorTools) EXPECT_FALSE(row.button(tool)->tintsLabel());

    // Chosen elsewhere (a number key) the row follows all the same.
    model->selectTool(EditorTool::focus);
    for (const EditorTool tool : allEditorTools) EXPECT_EQ(row.button(tool)->tintsLabel(), tool == EditorTool::focus);
    EXPECT_EQ(row.highlightRect(), boundsIn(row, row.button(EditorTool::focus)));
    // The chosen tool shows through tint and plate only; the button itself is not switched on.
    EXPECT_FALSE(row.button(EditorTool::focus)->isOn());

    // Dropping the names moves the plate with its shrunken button.
    row.setShowsNames(false);
    // Hiding the names shrinks the buttons, and the plate is placed again to match the new bounds.
    EXPECT_EQ(row.highlightRect(), boundsIn(row, row.button(EditorTool::focus)));

    model->selectTool(std::nullopt);
    EXPECT_TRUE(row.highlightRect().isEmpty());
}

TEST_F(ToolRowTest, APlateChosenBeforeTheRowIsShownSitsBehindItsButtonOnceLaidOut) {
    loadShot();
    for (const EditorTool tool : {EditorTool::look, EditorTool::color, EditorTool::adjust}) {
        // The tool is chosen before the row exists, so the row must pick the choice up at
        // construction.
        model->selectTool(tool);
        ToolRow row(*model, true);
        row.show();
        // Delivers the posted layout events, so buttons have their final places before the plate
        // is compared with them.
        QCoreApplication::sendPostedEvents();
        // The tool's label goes into the failure message to tell which pass failed.
        EXPECT_FALSE(row.highlightRect().isEmpty()) << ToolRow::label(tool).toStdString();
        EXPECT_EQ(row.highlightRect(), boundsIn(row, row.button(tool))) << ToolRow::label(tool).toStdString();
    }
}

TEST_F(ToolRowTest, NamesComeAndGoAndHelpTextsAlwaysNameTheToolAndItsDigit) {
    ToolRow row(*model, false);
    // A row built with false shows no names, and its hint equals widthFor(false).
    const int narrow = row.sizeHint().width();
    EXPECT_EQ(row.widthFor(false), narrow);
    const int wide = row.widthFor(true);
    row.setShowsNames(true);
    EXPECT_EQ(row.sizeHint().width(), wide);
    EXPECT_GT(wide, narrow);

    // Every help text gives the tool's name and digit; only look adds a further hint.
    const std::vector<std::pair<EditorTool, QString>> help{
        {EditorTool::look, "Looks (1) · Space for the next look"},
        {EditorTool::angle, "Angle (2)"},
        {EditorTool::focus, "Focus (3)"},
        {EditorTool::frame, "Frame (4)"},
        {EditorTool::color, "Colour (5)"},
        {EditorTool::adjust, "Adjust (6)"},
    };
    for (const auto& [tool, text] : help) {
        EXPECT_EQ(row.button(tool)->toolTip(), text);
        EXPECT_EQ(row.button(tool)->role(), BarButton::Role::mode);
    }
}

TEST_F(ToolRowTest, TheChosenButtonsLabelIsDrawnInTheAccentColour) {
    model->selectTool(EditorTool::look);
    ToolRow row(*model, true);
    const auto colors = platform::ViewPalette::from(row.palette());
    // The accent's hue, made to read on the plate it stands on.
    const QColor chosen = row.button(EditorTool::look)->labelColor(colors);
    // The chosen label keeps the accent's hue within 8 degrees while reaching a contrast of at
    // least 4.5:1 on the window background.
    EXPECT_NEAR(chosen.hsvHue(), colors.accent.hsvHue(), 8);
    EXPECT_GE(platform::contrastRatio(chosen, colors.windowBackground), 4.5);
    // Labels of tools not chosen stay in the primary colour.
    EXPECT_EQ(row.button(EditorTool::angle)->labelColor(colors), colors.primary);
}

}  // namespace
}  // namespace pelmora::testing
