/*
 * Tests BarButton's fill colour for each role and state, its label colour, its hover tracking, its
 * size-hint padding and corner radius, and the on plate as actually painted. SetUp turns
 * animations off so every state change takes effect at once, and TearDown turns them back on so
 * other tests keep motion.
 */
#include "kit/BarButton.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using platform::ViewPalette;
using Role = BarButton::Role;

class BarButtonTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    static void hover(QWidget& w) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)));
        QHoverEvent hover(QEvent::HoverEnter, QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), QPointF(-1, -1));
        // Delivers a HoverEnter at local (2,2) straight to the widget, without moving the real
        // pointer.
        QApplication::sendEvent(&w, &hover);
    }
};

// One fill case: a role, the states to apply, and the expected fill as a base colour at an
// opacity.
struct FillCase {
    Role role;
    bool isOn, accented, enabled, hovered;
    bool accent;    // over the accent colour instead of the primary
    double opacity;
};

TEST_F(BarButtonTest, FillFollowsTheFirstMatchingState) {
    // Worked rows: a mode button that is on, accented, enabled and hovered expects the accent at
    // 0.32. The same button unhovered expects 0.22. A mode button that is on but disabled expects
    // primary at 0.08. Accented action and destructive rows expect opacity 0.
    const FillCase cases[] = {
        {Role::mode, true, false, false, false, false, 0.08},  {Role::mode, false, false, false, false, false, 0},
        {Role::mode, true, true, true, true, true, 0.32},      {Role::mode, true, true, true, false, true, 0.22},
        {Role::mode, true, false, true, true, false, 0.2},     {Role::mode, true, false, true, false, false, 0.14},
        {Role::action, false, false, true, true, false, 0.09}, {Role::chip, false, false, true, false, false, 0.06},
        {Role::icon, false, false, true, false, false, 0.07},  {Role::action, false, true, true, false, false, 0},
        {Role::destructive, false, false, true, false, false, 0},
    };
    for (const FillCase& c : cases) {
        BarButton button(c.role);
        button.setOn(c.isOn);
        button.setAccented(c.accented);
        // Hover is sent before setEnabled, the same order a disabled-after-hover button would see.
        if (c.hovered) hover(button);
        button.setEnabled(c.enabled);
        const ViewPalette colors = ViewPalette::from(button.palette());
        const QColor base = c.accent ? colors.accent : colors.primary;
        // A button neither enabled nor on must be fully transparent whatever the row's opacity
        // says. So the first row, on but disabled, still expects primary at 0.08.
        const QColor expected = c.enabled || c.isOn ? ViewPalette::withOpacity(base, c.opacity) : QColor(Qt::transparent);
        // rgba is compared so a wrong alpha fails too; the message prints the role and state
        // flags.
        EXPECT_EQ(button.fillColor(colors).rgba(), expected.rgba())
            << int(c.role) << c.isOn << c.accented << c.enabled << c.hovered;
    }
}

// Hover must not show whether the button is disabled before the pointer enters or after.
TEST_F(BarButtonTest, ADisabledButtonNeverShowsHover) {
    BarButton button(Role::action);
    button.setEnabled(false);
    hover(button);
    EXPECT_FALSE(button.isHovering());
    BarButton hovered(Role::action);
    hover(hovered);
    ASSERT_TRUE(hovered.isHovering());
    hovered.setEnabled(false);
    EXPECT_FALSE(hovered.isHovering());
}

TEST_F(BarButtonTest, ADestructiveLabelRestsDimmedAndTurnsRedUnderThePointer) {
    BarButton button(Role::destructive);
    const ViewPalette colors = ViewPalette::from(button.palette());
    // At rest the destructive label is primary at 0.62 opacity; under the pointer it becomes the
    // named red.
    EXPECT_EQ(button.labelColor(colors), ViewPalette::withOpacity(colors.primary, 0.62));
    hover(button);
    EXPECT_EQ(button.labelColor(colors), colors.named(platform::NamedColor::red));
}

TEST_F(BarButtonTest, PaddingAndRadiusFollowTheRole) {
    BarButton action(Role::action), mode(Role::mode), icon(Role::icon);
    for (BarButton* b : {&action, &mode, &icon}) b->setLabel({{}, "Copy", true});
    // The icon role's width serves as the bare label width. Action adds 20 in total, mode adds 18,
    // and action adds 12 to the height.
    const int text = icon.sizeHint().width();
    EXPECT_EQ(action.sizeHint().width(), text + 20);
    EXPECT_EQ(mode.sizeHint().width(), text + 18);
    EXPECT_EQ(action.sizeHint().height(), icon.sizeHint().height() + 12);
    EXPECT_EQ(action.cornerRadius(), 8);
    EXPECT_EQ(mode.cornerRadius(), 7);
}

TEST_F(BarButtonTest, TheOnPlateIsPaintedAtItsOpacity) {
    BarButton button(Role::mode);
    button.setLabel({"rotate.3d", {}, false});
    button.setOn(true);
    button.resize(40, 30);
    for (auto appearance : {testing_support::Appearance::light, testing_support::Appearance::dark}) {
        const QImage image = testing_support::drawView(button, 1, appearance);
        const QPalette palette =
            appearance == testing_support::Appearance::light ? platform::lightViewPalette() : platform::darkViewPalette();
        const ViewPalette colors = ViewPalette::from(palette);
        // The expected plate is primary at 0.14, the same as the enabled, on, unhovered mode row
        // above.
        const QColor plate = ViewPalette::withOpacity(colors.primary, 0.14);
        const QColor window = colors.windowBackground;
        const double a = plate.alphaF();
        // Blends the plate over the window background by its alpha, one channel at a time: plate·a
        // + window·(1−a). For example, a plate channel of 0 over a window channel of 255 at a =
        // 0.14 gives 255·0.86 ≈ 219.
        const QColor expected = QColor::fromRgbF(float(plate.redF() * a + window.redF() * (1 - a)),
                                                 float(plate.greenF() * a + window.greenF() * (1 - a)),
                                                 float(plate.blueF() * a + window.blueF() * (1 - a)));
        // The sample at (4,15) is near the left edge at mid-height of the 40x30 button. Red and
        // green are compared within 2 levels.
        const QColor corner = image.pixelColor(4, 15);
        EXPECT_NEAR(corner.red(), expected.red(), 2);
        EXPECT_NEAR(corner.green(), expected.green(), 2);
    }
}

}  // namespace
}  // namespace pelmora
