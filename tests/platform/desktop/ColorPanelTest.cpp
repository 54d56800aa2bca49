/*
 * Checks the shared colour panel against the Qt colour dialog it puts on screen, and checks the
 * scripted panel that records its calls. The real-panel tests find the dialog among the top-level
 * widgets and change its current colour directly, as the dialog's own controls would. Both
 * real-panel tests use the one shared instance, so each test hides the panel again, and the second
 * one clears its handler before it ends.
 */
#include <QApplication>
#include <QColorDialog>
#include <gtest/gtest.h>

#include "platform/desktop/ColorPanel.h"

namespace pelmora::platform {
namespace {

// Returns the first QColorDialog among the top-level widgets, visible or not, or null when there
// is none.
QColorDialog* theDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QColorDialog*>(widget)) return dialog;
    }
    return nullptr;
}

TEST(ColorPanel, IsOneNonModalPickerWithoutOpacityOrButtons) {
    ColorPanel& panel = ColorPanel::shared();
    // Two calls to shared() must give the same object.
    EXPECT_EQ(&panel, &ColorPanel::shared());
    panel.setColor({1, 0, 0, 1});
    panel.show();
    QColorDialog* dialog = theDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->testOption(QColorDialog::NoButtons));
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    panel.hide();
    EXPECT_FALSE(panel.isVisible());
}

TEST(ColorPanel, ReportsColoursTheUserPicksButNotOnesSetByCode) {
    ColorPanel& panel = ColorPanel::shared();
    std::vector<Color> reported;
    panel.setHandler([&](const Color& color) { reported.push_back(color); });
    panel.setColor({0, 0, 1, 1});
    // A colour set by code reaches no handler, even while one is installed.
    EXPECT_TRUE(reported.empty());
    panel.show();
    QColorDialog* dialog = theDialog();
    ASSERT_NE(dialog, nullptr);
    // What the dialog's own controls do while the user drags: change its current colour.
    dialog->setCurrentColor(QColor(0, 255, 0));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(panel.color(), (Color{0, 1, 0, 1}));

    // With an empty handler the next change reaches nobody, so the count stays at one.
    panel.setHandler({});
    dialog->setCurrentColor(QColor(255, 255, 0));
    EXPECT_EQ(reported.size(), 1u);
    panel.hide();
}

TEST(ScriptedColorPanel, PickGoesToTheHandlerAndShowsAndHidesAreCounted) {
    ScriptedColorPanel panel;
    std::vector<Color> reported;
    panel.setHandler([&](const Color& color) { reported.push_back(color); });
    panel.show();
    panel.pick({0.5, 0.25, 0, 1});
    panel.hide();
    EXPECT_EQ(reported, std::vector<Color>{(Color{0.5, 0.25, 0, 1})});
    EXPECT_EQ(panel.color(), (Color{0.5, 0.25, 0, 1}));
    EXPECT_EQ(panel.showCount(), 1);
    EXPECT_EQ(panel.hideCount(), 1);
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace pelmora::platform
