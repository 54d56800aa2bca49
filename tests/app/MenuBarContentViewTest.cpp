/*
 * Tests the menu-bar window's content and the MenuBarExtra that hosts it. Each row's click and
 * each keyboard shortcut are checked against the ordered list of action names the fixture records.
 * The watching row is checked against the coordinator and the stored default, and row size and
 * hover fill are sampled from drawn images. Extras built with false as their third argument are
 * expected to hide while another top-level window shows and to return, at their first position,
 * once none is left; one built with true checks its tray icon against the application palette.
 */
#include "app/MenuBarContentView.h"

#include <QApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/MenuBarExtra.h"
#include "editor/model/OutputServicesTestSupport.h"
#include "watch/WatchCoordinator.h"
#include "platform/ui/ViewPalette.h"
#include "platform/ui/WindowPlacement.h"
#include "support/ViewPictures.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

using testing_support::Appearance;
using testing_support::drawView;

// The menu-bar window's content over a coordinator on an in-memory store; what the rows
// reach outside is recorded in order.
class MenuBarContentViewTest : public testing::OutputServicesTest {
protected:
    // The coordinator's screenshot folder; it lives as long as the fixture, so the path its lambda
    // returns stays valid.
    QTemporaryDir watched;
    std::unique_ptr<WatchCoordinator> watch;
    // Names of the actions the view invoked, appended in call order, so tests can check both which
    // actions ran and in what order.
    std::vector<std::string> calls;
    std::unique_ptr<MenuBarContentView> view;

    void SetUp() override {
        OutputServicesTest::SetUp();
        WatchCoordinator::Services s;
        s.standardDefaults = standardDefaults.get();
        s.runner = &runner;
        s.scheduler = &scheduler;
        // The lambda dereferences model on every call, so the coordinator always reaches the base
        // fixture's current model.
        s.model = [this]() -> EditorModel& { return *model; };
        s.showEditor = [] {};
        s.screenshotFolder = [this] { return std::filesystem::path(watched.path().toStdString()); };
        s.captureDestination = [] { return std::optional<std::string>(); };
        watch = std::make_unique<WatchCoordinator>(std::move(s));
        // record(name) builds an action that appends name to calls, giving each Actions slot its
        // own mark.
        const auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        view = std::make_unique<MenuBarContentView>(*watch,
                                                    MenuBarContentView::Actions{
                                                        .dismiss = record("dismiss"),
                                                        .showEditor = record("editor"),
                                                        .openSettings = record("settings"),
                                                        .activate = record("activate"),
                                                        .showFeedback = record("feedback"),
                                                        .quit = record("quit"),
                                                    });
    }

    // The view was built over *watch, so it is released first, in the reverse of construction
    // order.
    void TearDown() override {
        view.reset();
        watch.reset();
    }
};

// Editor, settings and feedback dismiss before opening, settings then also activates, quit only
// quits, and the watching row calls no action at all.
TEST_F(MenuBarContentViewTest, EachRowDoesItsStepsInOrderAndOnlyTheWindowOpenersDismissFirst) {
    struct Case {
        // Pointer to a const member function returning the row, so one loop can reach every row.
        MenuRow* (MenuBarContentView::*row)() const;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {&MenuBarContentView::openEditorRow, {"dismiss", "editor"}},
        {&MenuBarContentView::settingsRow, {"dismiss", "settings", "activate"}},
        {&MenuBarContentView::feedbackRow, {"dismiss", "feedback"}},
        {&MenuBarContentView::quitRow, {"quit"}},
        {&MenuBarContentView::watchingRow, {}},
    };
    for (const auto& c : cases) {
        // Cleared per case so each comparison sees only that row's calls; the row's text is
        // streamed on failure to name it.
        calls.clear();
        ((*view).*c.row)()->click();
        EXPECT_EQ(calls, c.calls) << ((*view).*c.row)()->text().toStdString();
    }
}

// Watching starts enabled here. One click turns it off, stores false under enabledKey in the
// fixture's defaults, and changes both the status text and the switch; a second click turns it
// back on.
TEST_F(MenuBarContentViewTest, TheWatchingRowTurnsWatchingOffAndOnAndTheStatusFollows) {
    EXPECT_TRUE(watch->isEnabled());
    EXPECT_EQ(view->statusText(), "Beautifying new screenshots");
    EXPECT_EQ(view->watchingRow()->isOn(), true);

    view->watchingRow()->click();
    EXPECT_FALSE(watch->isEnabled());
    EXPECT_EQ(standardDefaults->boolValue(WatchCoordinator::enabledKey), false);
    EXPECT_EQ(view->statusText(), "Paused");
    EXPECT_EQ(view->watchingRow()->isOn(), false);

    view->watchingRow()->click();
    EXPECT_TRUE(watch->isEnabled());
    EXPECT_EQ(view->watchingRow()->isOn(), true);
}

TEST_F(MenuBarContentViewTest, ThereIsNoUpdateRowSinceThePackageManagerUpdatesTheApplication) {
    QStringList titles;
    // Titles are gathered in child order, so the expected list checks both the set of rows and
    // their order: exactly five, none for updates.
    for (const MenuRow* row : view->findChildren<MenuRow*>()) titles << row->text();
    const QStringList expected{"Open Editor", "Beautify as I screenshot", QString::fromUtf8("Settings\u2026"),
                               QString::fromUtf8("Send Feedback\u2026"), "Quit Pelmora"};
    EXPECT_EQ(titles, expected);
}

TEST_F(MenuBarContentViewTest, RowsShowTheirShortcutsAsThisDesktopWritesThem) {
    EXPECT_EQ(view->openEditorRow()->shortcutText(), QString("Ctrl+E"));
    EXPECT_EQ(view->settingsRow()->shortcutText(), QString("Ctrl+,"));
    EXPECT_EQ(view->quitRow()->shortcutText(), QString("Ctrl+Q"));
    // shortcutText is optional: the watching and feedback rows have none.
    EXPECT_FALSE(view->watchingRow()->shortcutText());
    EXPECT_FALSE(view->feedbackRow()->shortcutText());
    EXPECT_EQ(view->quitRow()->text(), "Quit Pelmora");
    EXPECT_EQ(view->settingsRow()->text(), QString::fromUtf8("Settings\u2026"));
}

TEST_F(MenuBarContentViewTest, TheShortcutsRunTheirRowsWhileTheWindowIsActive) {
    // Shortcuts are expected to act only while the window is active, so it is shown and activated
    // first; the ASSERT stops the test if activation doesn't come within the patient wait.
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), pelmora::testing::patientWaitMs));
    QTest::keyClick(view.get(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    // Each shortcut gives the same sequence as a click on its row.
    const std::vector<std::string> expected{"dismiss", "editor", "dismiss", "settings", "activate", "quit"};
    EXPECT_EQ(calls, expected);
}

TEST_F(MenuBarContentViewTest, TheWindowIs290WideAndAHoveredRowIsFilledWithTheAccent) {
    // adjustSize lets the layout choose its natural size, which must come to 290 wide with rows 26
    // high.
    view->adjustSize();
    EXPECT_EQ(view->width(), 290);
    MenuRow* row = view->openEditorRow();
    EXPECT_EQ(row->height(), 26);

    const QImage plain = drawView(*view, 1, Appearance::light);
    // A HoverEnter at (20, 10) in row coordinates, with (-1, -1) as the old position, is enough to
    // mark the row hovered.
    QHoverEvent hover(QEvent::HoverEnter, QPointF(20, 10), QPointF(20, 10), QPointF(-1, -1));
    QApplication::sendEvent(row, &hover);
    ASSERT_TRUE(row->isHovered());
    const QImage hovered = drawView(*view, 1, Appearance::light);
    // The middle of the row, between title and shortcut: clear before, the accent now.
    const QPoint middle = row->mapTo(view.get(), QPoint(row->width() / 2 + 30, row->height() / 2));
    // The accent is the light palette's Highlight, because both pictures are drawn with
    // Appearance::light.
    const QColor accent = platform::lightViewPalette().color(QPalette::Highlight);
    EXPECT_NE(plain.pixelColor(middle), accent);
    EXPECT_EQ(hovered.pixelColor(middle), accent);

    // A disabled row is never highlighted.
    MenuRow disabled(QStringLiteral("power"), QStringLiteral("Off"), std::nullopt);
    disabled.setEnabled(false);
    QHoverEvent onDisabled(QEvent::HoverEnter, QPointF(20, 10), QPointF(20, 10), QPointF(-1, -1));
    QApplication::sendEvent(&disabled, &onDisabled);
    EXPECT_FALSE(disabled.isHovered());
}

TEST_F(MenuBarContentViewTest, PicturesOfTheWindow) {
    const QStringList written = testing_support::writeViewPictures(*view, "menu-bar-window");
    // writeViewPictures returns the paths it wrote; four are expected for the plain window.
    EXPECT_EQ(written.size(), 4);
    // The switch that is on, on its own highlighted row.
    QHoverEvent onWatching(QEvent::HoverEnter, QPointF(20, 10), QPointF(20, 10), QPointF(-1, -1));
    QApplication::sendEvent(view->watchingRow(), &onWatching);
    testing_support::writeViewPictures(*view, "menu-bar-window-watching-hovered");
    // The HoverLeave clears the watching row's highlight before watching is switched off, so the
    // paused picture shows only the feedback row highlighted.
    QHoverEvent offWatching(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(20, 10));
    QApplication::sendEvent(view->watchingRow(), &offWatching);
    view->watchingRow()->click();
    QHoverEvent hover(QEvent::HoverEnter, QPointF(20, 10), QPointF(20, 10), QPointF(-1, -1));
    QApplication::sendEvent(view->feedbackRow(), &hover);
    testing_support::writeViewPictures(*view, "menu-bar-window-paused-hovered");
}

TEST_F(MenuBarContentViewTest, WithoutATrayTheWindowComesBackWhenTheLastOtherWindowGoes) {
    // Every existing top-level window is hidden so that only editor and settings count as other
    // windows.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    MenuBarExtra extra(*watch, {}, false);
    QWidget editor;
    QWidget settings;
    editor.show();
    settings.show();
    extra.dismiss();

    settings.hide();
    // processEvents lets the extra react to the hide before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(extra.window()->isVisible());   // the editor is still there
    editor.hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(extra.window()->isVisible());

    // Closing the menu-bar window itself is the user's choice.
    extra.dismiss();
    QCoreApplication::processEvents();
    EXPECT_FALSE(extra.window()->isVisible());
}

TEST_F(MenuBarContentViewTest, WithoutATrayTheWindowGivesWayToAWindowThatOpensAndComesBackCentred) {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    MenuBarExtra extra(*watch, {}, false);
    extra.show();
    ASSERT_TRUE(extra.window()->isVisible());
    const QPoint first = extra.window()->pos();
    const QRect available = extra.window()->screen()->availableGeometry();
    // The size is grown by an estimated frame allowance, so centring is only checked to within 8
    // pixels, while the framed rectangle must still fit the available area.
    const QRect framed(first, extra.window()->size().grownBy(platform::frameAllowance(extra.window())));
    EXPECT_LE(std::abs(framed.center().x() - available.center().x()), 8);   // the frame is estimated
    EXPECT_TRUE(available.contains(framed));

    // The editor opening for a handed-over file takes over, as a dropped-down menu would close.
    QWidget editor;
    // Showing the editor hides the menu-bar window at once, without a processEvents call.
    editor.show();
    EXPECT_FALSE(extra.window()->isVisible());

    // Back in the same place once the editor goes, even after the user moved it.
    extra.window()->move(first + QPoint(-200, 40));
    editor.hide();
    QCoreApplication::processEvents();
    ASSERT_TRUE(extra.window()->isVisible());
    // Even after being moved by (-200, 40), the window comes back at the remembered first
    // position.
    EXPECT_EQ(extra.window()->pos(), first);
}

TEST_F(MenuBarContentViewTest, ComingForwardUnminimisesTheWindow) {
    MenuBarExtra extra(*watch, {}, false);
    // show() must clear the minimised state as well as make the window visible.
    extra.window()->showMinimized();
    extra.show();
    EXPECT_FALSE(extra.window()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(extra.window()->isVisible());
}

TEST_F(MenuBarContentViewTest, TheTrayIconFollowsThePalettesForeground) {
    const QPalette original = QApplication::palette();
    // The star's centre, in device pixels of the icon at scale 2.
    const auto starColour = [](const MenuBarExtra& extra) {
        const QImage image = extra.trayIcon()->icon().pixmap(QSize(18, 18), 2.0).toImage();
        // The star's centre (15.65, 15.65) in points, with y growing upwards, maps at scale 2 to
        // device pixel (31, 4): int(31.3) is 31, and int((18 - 15.65) * 2) is int(4.7), which is
        // 4.
        return image.pixelColor(int(15.65 * 2), int((18 - 15.65) * 2));
    };
    QApplication::setPalette(platform::lightViewPalette());
    MenuBarExtra extra(*watch, {}, true);
    ASSERT_NE(extra.trayIcon(), nullptr);
    EXPECT_EQ(starColour(extra), platform::lightViewPalette().color(QPalette::WindowText));

    QApplication::setPalette(platform::darkViewPalette());
    // processEvents lets the extra pick up the palette change before the icon is sampled again;
    // the original palette is then restored for later tests.
    QCoreApplication::processEvents();
    EXPECT_EQ(starColour(extra), platform::darkViewPalette().color(QPalette::WindowText));
    QApplication::setPalette(original);
}

// The expected points fit these numbers: an icon at x 1500 and 24 wide gives x 1234, so the
// window's right edge is at 1524, and y 28 is 24 + 4. An icon at x 10 would give -256, which is
// clamped to 0. An icon at y 976 puts the window above it, at 976 - 300 - 4 = 672. A null rect
// gives 1600 - 290 - 4 = 1306 and 4.
TEST(MenuBarExtra, TheWindowDropsUnderTheTrayIconAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize window(290, 300);
    EXPECT_EQ(MenuBarExtra::popupPosition(QRect(1500, 0, 24, 24), screen, window), QPoint(1234, 28));
    EXPECT_EQ(MenuBarExtra::popupPosition(QRect(10, 0, 24, 24), screen, window), QPoint(0, 28));
    EXPECT_EQ(MenuBarExtra::popupPosition(QRect(1500, 976, 24, 24), screen, window), QPoint(1234, 672));
    EXPECT_EQ(MenuBarExtra::popupPosition(QRect(), screen, window), QPoint(1306, 4));
}

}  // namespace
}  // namespace pelmora
