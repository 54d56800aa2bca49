/*
 * Tests the settings window through the fixture. They check that it opens on General with two
 * tabs, grows when a notice appears, only hides when closed, and comes back from minimised. With
 * motion on, the tests step QVariantAnimation objects by hand through setCurrentTime and check row
 * positions and window height at each step. Other tests cover the About pane's icon, labels and
 * links against the recording workspace, its fallbacks for an empty bundle, and the SettingRow,
 * SettingIcon and Notice blocks. Picture-writing tests produce image files to inspect while
 * building, and check only how many files were written.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/settings/SettingBlocks.h"
#include "app/settings/SettingsStyle.h"
#include "app/settings/SettingsView.h"
#include "kit/LinkButton.h"
#include "platform/ui/CrossFade.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "app/settings/SettingsTestSupport.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using platform::BundleInfo;
using platform::NamedColor;
using platform::RecordingWorkspace;

const BundleInfo fullBundle({{std::string(BundleInfo::displayNameKey), std::string("Pelmora")},
                             {std::string(BundleInfo::shortVersionKey), std::string("2.1.0")},
                             {std::string(BundleInfo::versionKey), std::string("57")}});

class SettingsViewTest : public testing::SettingsPaneTest {
protected:
    std::unique_ptr<SettingsView> window;

    SettingsView& open(const BundleInfo& bundle = fullBundle) {
        // Kept in a member so TearDown can destroy the window before the fixture's coordinator
        // goes.
        window = std::make_unique<SettingsView>(generalServices(), aboutServices(bundle));
        window->show();
        return *window;
    }

    void TearDown() override {
        // The General pane refers to the coordinator, so the window has to go before the base
        // TearDown resets it.
        window.reset();
        SettingsPaneTest::TearDown();
    }
};

TEST_F(SettingsViewTest, OpensOnGeneralWithTwoTabsAndIs520WideOnBoth) {
    SettingsView& w = open();
    EXPECT_EQ(w.tabCount(), 2);
    EXPECT_EQ(w.tabButton(SettingsView::Tab::general)->text(), "General");
    EXPECT_EQ(w.tabButton(SettingsView::Tab::about)->text(), "About");
    EXPECT_EQ(w.currentTab(), SettingsView::Tab::general);
    EXPECT_TRUE(w.general().isVisible());
    EXPECT_FALSE(w.about().isVisible());
    // Recorded on General so the height can be compared after switching. Only the width stays
    // fixed at 520.
    const int generalHeight = w.height();
    EXPECT_EQ(w.width(), 520);

    w.tabButton(SettingsView::Tab::about)->click();
    EXPECT_EQ(w.currentTab(), SettingsView::Tab::about);
    EXPECT_TRUE(w.about().isVisible());
    EXPECT_EQ(w.width(), 520);
    EXPECT_NE(w.height(), generalHeight);
    // The pane takes the whole height it needs: nothing is squeezed.
    EXPECT_GE(w.about().height(), w.about().minimumSizeHint().height());
}

TEST_F(SettingsViewTest, TheWindowGrowsWhenANoticeComesAndClosingOnlyHidesIt) {
    // Watching starts off with a capture destination set, so turning watching on makes the window
    // grow.
    destination = "the clipboard";
    watch->setIsEnabled(false);
    SettingsView& w = open();
    const int before = w.height();
    w.general().watchingSwitch()->click();
    // Delivers the store's announcement of the switch change, which the window reacts to.
    QCoreApplication::processEvents();
    EXPECT_GT(w.height(), before);

    w.close();
    EXPECT_FALSE(w.isVisible());
    // Present shows the hidden window again on the tab it last had.
    w.present();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.currentTab(), SettingsView::Tab::general);

    // Minimised, it comes back out of the taskbar.
    w.showMinimized();
    w.present();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(SettingsViewTest, TheRowsBelowANoticeAndTheWindowMoveOnItsSpringAsItComesAndGoes) {
    watch->setIsEnabled(false);
    destination = "the clipboard";
    SettingsView& w = open();
    GeneralSettingsView& view = w.general();
    // Where the rows below the notices stand: the App section's first row.
    auto loginTop = [&] {
        // Each layout asks the one around it in turn.
        for (int i = 0; i < 8; ++i) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return view.loginSwitch()->mapTo(&w, QPoint()).y();
    };
    // Where they end up, from a turn on and off with motion off.
    view.watchingSwitch()->click();
    // With motion still off, each click settles at once, so these are the end positions the
    // animation must reach.
    const int with = loginTop();
    const int tallWindow = w.height();
    view.watchingSwitch()->click();
    const int without = loginTop();
    const int shortWindow = w.height();
    ASSERT_GT(with, without);
    // From here on a click starts real animations, which the test advances by hand.
    platform::Motion::setAnimationsOff(false);
    // The view must use exactly this spring; different stiffness or damping would change the
    // duration and fail the checks below.
    const int spring = platform::Timing::springy(platform::Spring{0.25, 0.85}).milliseconds();

    view.watchingSwitch()->click();
    QWidget* row = view.destinationNotice()->parentWidget();
    QVariantAnimation* coming = platform::visibilityFade(row);
    ASSERT_TRUE(coming);
    EXPECT_EQ(coming->duration(), spring);
    // The after-screenshot block brightens on the same spring, usable at once.
    QVariantAnimation* brightening = platform::runningCrossFade(view.afterScreenshotBlock());
    ASSERT_TRUE(brightening);
    EXPECT_EQ(brightening->duration(), spring);
    EXPECT_TRUE(view.afterScreenshotBlock()->isEnabled());
    // At time zero nothing has moved yet, even though the animation has started.
    EXPECT_EQ(loginTop(), without);
    // Setting the time directly keeps positions repeatable. An eighth and a quarter of the spring
    // sample two early points, each lower than the last.
    coming->setCurrentTime(spring / 8);
    const int early = loginTop();
    EXPECT_GT(early, without);
    EXPECT_GT(w.height(), shortWindow);
    coming->setCurrentTime(spring / 4);
    const int later = loginTop();
    EXPECT_GT(later, early);
    testing_support::writeViewPictures(w, "settings-general-notice-coming");
    coming->setCurrentTime(spring);
    brightening->setCurrentTime(spring);
    // The cross-fade's effect is removed once it finishes.
    EXPECT_FALSE(view.afterScreenshotBlock()->graphicsEffect());
    // At a quarter of the spring the rows are still short of their end position.
    EXPECT_GT(with, later);
    EXPECT_EQ(loginTop(), with);
    EXPECT_EQ(w.height(), tallWindow);

    // Going, the room closes on the same spring and the notice is hidden at the end.
    view.watchingSwitch()->click();
    QVariantAnimation* going = platform::visibilityFade(row);
    ASSERT_TRUE(going);
    EXPECT_EQ(going->duration(), spring);
    EXPECT_EQ(loginTop(), with);
    going->setCurrentTime(spring / 4);
    const int closing = loginTop();
    EXPECT_LT(closing, with);
    EXPECT_GT(closing, without);
    // While fading out, the notice stays shown and is hidden only at the end.
    EXPECT_TRUE(view.destinationNotice()->isVisibleTo(&w));
    going->setCurrentTime(spring);
    EXPECT_EQ(loginTop(), without);
    EXPECT_EQ(w.height(), shortWindow);
    EXPECT_FALSE(view.destinationNotice()->isVisibleTo(&w));

    // The error notice comes the same way, whether watching is on or off.
    watch->configure();
    // Motion is still on from above, so the error notice fades in the same way.
    watch->watcherFailed("Pelmora can't read ~/Shots.", watch->generation());
    QVariantAnimation* error = platform::visibilityFade(view.errorNotice()->parentWidget());
    ASSERT_TRUE(error);
    error->setCurrentTime(spring / 4);
    EXPECT_GT(loginTop(), without);
    testing_support::writeViewPictures(w, "settings-general-error-coming");
    error->setCurrentTime(spring);
    testing_support::writeViewPictures(w, "settings-general-error");
}

TEST_F(SettingsViewTest, TheAboutIconSpringsInEachTimeThePaneComesOnScreen) {
    SettingsView& w = open();
    AppIconView& icon = *w.about().icon();
    // Zero while General is shown. With motion off, choosing About sets it straight to 1.
    EXPECT_EQ(icon.presence(), 0);
    w.choose(SettingsView::Tab::about);
    EXPECT_EQ(icon.presence(), 1);
    w.choose(SettingsView::Tab::general);
    EXPECT_EQ(icon.presence(), 0);

    platform::Motion::setAnimationsOff(false);
    w.choose(SettingsView::Tab::about);
    // With motion on, presence restarts from 0, so right after choosing it is still below half.
    EXPECT_LT(icon.presence(), 0.5) << "the spring starts again from the beginning";
}

TEST_F(SettingsViewTest, AboutShowsNameVersionAndLinksThatOpenTheirAddresses) {
    SettingsView& w = open();
    AboutSettingsView& about = w.about();
    EXPECT_EQ(about.nameLabel()->text(), "Pelmora");
    EXPECT_EQ(about.versionLabel()->text(), "2.1.0 (57)");
    // Only the version can be selected with the mouse; the name cannot.
    EXPECT_TRUE(about.versionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(about.nameLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    ASSERT_NE(about.websiteLink(), nullptr);
    EXPECT_EQ(about.websiteLink()->text(), "example.org/pelmora");
    ASSERT_NE(about.supportLink(), nullptr);
    EXPECT_EQ(about.supportLink()->text(), "help@example.org");

    about.websiteLink()->click();
    about.privacyLink()->click();
    about.supportLink()->click();
    using Kind = RecordingWorkspace::Request::Kind;
    // Each click is recorded in click order; the mailto address is opened as a URL like the
    // others.
    EXPECT_EQ(workspace.requests(), (std::vector<RecordingWorkspace::Request>{
                                        {Kind::openURL, "https://example.org/pelmora"},
                                        {Kind::openURL, "https://example.org/pelmora/privacy"},
                                        {Kind::openURL, "mailto:help@example.org"}}));
    about.feedbackButton()->click();
    // Feedback goes to the fixture's counting callback.
    EXPECT_EQ(feedbackRequests, 1);
}

TEST_F(SettingsViewTest, AboutFallsBackWhenTheBundleLacksItsKeysAndHidesEmptyLinks) {
    const BundleInfo empty;
    AboutSettingsView::Services services = aboutServices(empty);
    services.website = QUrl();
    services.supportMail = QUrl();
    AboutSettingsView about(services);
    // Built directly, without the window. An empty bundle falls back to version "0.0.0 (0)" and
    // name "App".
    EXPECT_EQ(about.versionLabel()->text(), "0.0.0 (0)");
    EXPECT_EQ(about.nameLabel()->text(), "App");
    // Clearing an address means its link is never created, while the privacy link, still set, is.
    EXPECT_EQ(about.websiteLink(), nullptr);
    EXPECT_EQ(about.supportLink(), nullptr);
    EXPECT_NE(about.privacyLink(), nullptr);
}

TEST(SettingBlocks, ARowTakesTheTwoLineFormWheneverADetailIsGivenEvenAnEmptyOne) {
    SettingRow oneLine("globe", NamedColor::blue, "Website");
    EXPECT_EQ(oneLine.detailLabel(), nullptr);
    // Passing any detail argument, an empty QString included, chooses the two-line form.
    SettingRow twoLines("folder.fill", NamedColor::orange, "Screenshot folder", QString());
    ASSERT_NE(twoLines.detailLabel(), nullptr);
    EXPECT_GT(twoLines.sizeHint().height(), oneLine.sizeHint().height());
}

TEST(SettingBlocks, TheIconStays22SquareHoweverLongTheTitle) {
    SettingRow row("power", NamedColor::green, QString(200, 'x'));
    // The row is far narrower than its 200-character title, yet the icon keeps its size.
    row.resize(120, 40);
    row.show();
    EXPECT_EQ(row.icon()->size(), QSize(22, 22));
}

TEST(SettingBlocks, TheIconGlyphIsWhiteAndOnlyTheSquareTakesTheTint) {
    for (NamedColor tint : {NamedColor::blue, NamedColor::orange}) {
        SettingIcon icon("power", tint);
        const QImage image = testing_support::drawView(icon, 2, testing_support::Appearance::light);
        // The power glyph's stem crosses the top middle; the corner region is the fill.
        const QColor stem = image.pixelColor(22, 16);
        // A lightness above 235 of 255 means near-white.
        EXPECT_GT(stem.lightness(), 235) << "glyph";
        const QColor fill = image.pixelColor(8, 22);
        const QColor tintColor = platform::ViewPalette::from(platform::lightViewPalette()).named(tint);
        // The hue must stay within 12 of the palette's tint. Both tints are checked, so a fixed
        // fill colour would fail one of them.
        EXPECT_LT(std::abs(fill.hue() - tintColor.hue()), 12) << "fill";
    }
}

TEST(SettingBlocks, ALongNoticeWrapsAndShowsAllOfItsWords) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* notice = new Notice("exclamationmark.triangle.fill", QString("word ").repeated(40).trimmed(), NamedColor::orange);
    layout->addWidget(notice);
    // Asks for the height at a narrow 240 width. More than three text lines means the 40 words
    // wrapped rather than being cut to one line.
    const int height = layout->totalHeightForWidth(240);
    EXPECT_GT(height, 3 * QFontMetrics(notice->textLabel()->font()).height());
}

// Pictures of both tabs and the building blocks, to look at while building.
TEST_F(SettingsViewTest, DrawsBothTabsAndTheBuildingBlocks) {
    destination = "the clipboard";
    SettingsView& w = open();
    watch->configure();
    watch->watcherFailed("Pelmora can't read ~/Pictures/Screenshots, so it can't see new screenshots.",
                         watch->generation());
    QCoreApplication::processEvents();
    // Each call is expected to write four pictures.
    EXPECT_EQ(testing_support::writeViewPictures(w, "settings-general").size(), 4);
    w.choose(SettingsView::Tab::about);
    QCoreApplication::processEvents();
    EXPECT_EQ(testing_support::writeViewPictures(w, "settings-about").size(), 4);

    QWidget blocks;
    auto* column = new QVBoxLayout(&blocks);
    column->addWidget(new SettingRow("globe", NamedColor::blue, "Website"));
    column->addWidget(new SettingRow("rotate.3d", NamedColor::indigo, "Tilt looks in 3D", "Off keeps every look flat on."));
    column->addWidget(new Notice("xmark.octagon.fill", "Could not read Screenshot from 2026-12-14.png", NamedColor::red));
    // Sized to a fixed 320 width and its preferred height, so the pictures have a known shape.
    blocks.resize(320, blocks.sizeHint().height());
    EXPECT_EQ(testing_support::writeViewPictures(blocks, "settings-blocks").size(), 4);
}

}  // namespace
}  // namespace pelmora
