/*
 * Tests the General settings pane against the fixtures of SettingsPaneTest: stored defaults, the
 * watch coordinator, the login item, a workspace that records requests, the destination and an
 * analytics restart count. Most tests seed fixture state first and then build a fresh pane with
 * open(), because the pane reads that state when it is built. They then drive its controls and
 * check the stored keys, which notices are shown and the animation state. After writing defaults
 * from outside, tests call deliver() before expecting the view to follow.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QVariantAnimation>

#include "app/settings/SettingBlocks.h"
#include "app/settings/SettingsStyle.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/TextChange.h"
#include "app/settings/SettingsTestSupport.h"

namespace pelmora {
namespace {

using platform::RecordingWorkspace;

class GeneralSettingsViewTest : public testing::SettingsPaneTest {
protected:
    std::unique_ptr<GeneralSettingsView> pane;

    // Replaces any earlier pane, destroying it. The loop in the stored-settings test relies on
    // this to rebuild the pane per case.
    GeneralSettingsView& open() {
        pane = std::make_unique<GeneralSettingsView>(generalServices());
        pane->resize(520, pane->sizeHint().height());
        pane->show();
        return *pane;
    }

    void TearDown() override {
        // The pane goes first, so it never outlives the base fixture's teardown of its services.
        pane.reset();
        SettingsPaneTest::TearDown();
    }

    // isVisibleTo is true when no widget between content and the pane is hidden, so it answers for
    // the row whether or not the window is on screen.
    bool rowShown(QWidget* content) const { return content->isVisibleTo(pane.get()); }
};

TEST_F(GeneralSettingsViewTest, AFirstRunWithNoStoredKeysShowsEveryDefault) {
    GeneralSettingsView& view = open();
    EXPECT_TRUE(view.watchingSwitch()->isChecked());
    EXPECT_EQ(view.afterScreenshotPicker()->currentText(), "Open in Pelmora");
    EXPECT_EQ(view.afterScreenshotDetail()->text(), "Pelmora opens with your screenshot, ready to tweak.");
    EXPECT_TRUE(view.afterScreenshotBlock()->isEnabled());
    EXPECT_TRUE(view.centringSwitch()->isChecked());
    EXPECT_TRUE(view.depthSwitch()->isChecked());
    EXPECT_FALSE(view.loginSwitch()->isChecked());
    EXPECT_TRUE(view.usageSwitch()->isChecked());
    EXPECT_FALSE(rowShown(view.destinationNotice()));
    EXPECT_FALSE(rowShown(view.errorNotice()));
    // Opening alone must not restart analytics.
    EXPECT_EQ(analyticsRestarts, 0);
}

TEST_F(GeneralSettingsViewTest, EachSwitchWritesItsKeyAndFollowsChangesMadeElsewhere) {
    GeneralSettingsView& view = open();
    struct Case {
        SettingSwitch* control;
        const char* key;
    };
    // Each switch starts checked, so one click turns it off and stores false. Writing true
    // elsewhere must turn it back on.
    for (const Case& c : {Case{view.watchingSwitch(), WatchCoordinator::enabledKey},
                          Case{view.centringSwitch(), GeneralSettingsView::balanceEdgesKey},
                          Case{view.depthSwitch(), GeneralSettingsView::looksIn3DKey},
                          Case{view.usageSwitch(), platform::UsageAnalytics::enabledKey}}) {
        SCOPED_TRACE(c.key);
        c.control->click();
        EXPECT_EQ(defaults->boolValue(c.key), false);
        EXPECT_FALSE(c.control->isChecked());

        defaults->set(c.key, true);
        deliver();
        EXPECT_TRUE(c.control->isChecked());
    }
}

TEST_F(GeneralSettingsViewTest, TheAfterScreenshotChoiceWritesBothStoredSettings) {
    GeneralSettingsView& view = open();
    struct Case {
        AfterScreenshot choice;
        const char* behavior;
        bool autoCopy;
    };
    for (const Case& c : {Case{AfterScreenshot::copyOnly, "copySilently", false},
                          Case{AfterScreenshot::openAndCopy, "openEditor", true},
                          Case{AfterScreenshot::open, "openEditor", false}}) {
        // The picker's indices follow the AfterScreenshot enumerators, so the enum value is the
        // row.
        const int index = int(c.choice);
        view.afterScreenshotPicker()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the test emits it to act as a user's choice.
        emit view.afterScreenshotPicker()->activated(index);
        EXPECT_EQ(defaults->string(WatchCoordinator::behaviorKey), c.behavior);
        EXPECT_EQ(defaults->boolValue(WatchCoordinator::autoCopyKey), c.autoCopy);
        EXPECT_EQ(view.afterScreenshotDetail()->text(), GeneralSettingsView::detailLine(c.choice));
    }
}

TEST_F(GeneralSettingsViewTest, StoredSettingsShowTheirChoiceCopySilentlyWinningOverAutoCopy) {
    struct Case {
        std::optional<std::string> behavior;
        bool autoCopy;
        const char* shown;
    };
    // copySilently shows Copy only whatever autoCopy says. With autoCopy true, openEditor or a
    // missing behavior shows Open and copy. An unknown behavior with autoCopy false falls back to
    // Open in Pelmora.
    for (const Case& c : {Case{"copySilently", true, "Copy only"}, Case{"copySilently", false, "Copy only"},
                          Case{"openEditor", true, "Open and copy"}, Case{"somethingElse", false, "Open in Pelmora"},
                          Case{std::nullopt, true, "Open and copy"}}) {
        if (c.behavior) defaults->set(WatchCoordinator::behaviorKey, *c.behavior);
        else defaults->remove(WatchCoordinator::behaviorKey);
        defaults->set(WatchCoordinator::autoCopyKey, c.autoCopy);
        GeneralSettingsView& view = open();
        EXPECT_EQ(view.afterScreenshotPicker()->currentText(), c.shown);
    }
}

// Turning watching off only disables the block. Its choice and detail line stay, and the clipboard
// notice stays hidden.
TEST_F(GeneralSettingsViewTest, WithWatchingOffThePickerIsDisabledButKeepsItsChoiceAndNoDestinationShows) {
    defaults->set(WatchCoordinator::behaviorKey, "copySilently");
    destination = "the clipboard";
    watch->setIsEnabled(false);
    GeneralSettingsView& view = open();
    EXPECT_FALSE(view.afterScreenshotBlock()->isEnabled());
    EXPECT_EQ(view.afterScreenshotPicker()->currentText(), "Copy only");
    EXPECT_EQ(view.afterScreenshotDetail()->text(), GeneralSettingsView::detailLine(AfterScreenshot::copyOnly));
    EXPECT_FALSE(rowShown(view.destinationNotice()));
}

TEST_F(GeneralSettingsViewTest, TurningWatchingOnWhileScreenshotsGoToTheClipboardBringsTheDestinationNotice) {
    watch->setIsEnabled(false);
    destination = "the clipboard";
    GeneralSettingsView& view = open();
    view.watchingSwitch()->click();
    EXPECT_TRUE(watch->isEnabled());
    ASSERT_TRUE(rowShown(view.destinationNotice()));
    // The notice appears only when watching is turned on while the destination is the clipboard,
    // and goes again when it is turned off.
    EXPECT_TRUE(view.destinationNotice()->text().startsWith("Your screenshots go to the clipboard, not a folder"));

    view.watchingSwitch()->click();
    EXPECT_FALSE(rowShown(view.destinationNotice()));
}

TEST_F(GeneralSettingsViewTest, TheErrorNoticeFollowsTheCoordinatorWhetherWatchingIsOnOrOff) {
    GeneralSettingsView& view = open();
    watch->configure();
    // configure comes first, and the failure carries the current generation, so the view shows it.
    watch->watcherFailed("Pelmora can't read ~/Shots.", watch->generation());
    ASSERT_TRUE(rowShown(view.errorNotice()));
    EXPECT_EQ(view.errorNotice()->text(), "Pelmora can't read ~/Shots.");
    // The desktop has no privacy settings page to open.
    EXPECT_FALSE(rowShown(view.privacyButton()));

    // Turning watching off leaves the error up. Only watcherReady clears it.
    view.watchingSwitch()->click();
    EXPECT_TRUE(rowShown(view.errorNotice()));

    view.watchingSwitch()->click();
    watch->watcherReady(watch->generation());
    EXPECT_FALSE(rowShown(view.errorNotice()));
}

TEST_F(GeneralSettingsViewTest, NoticesComeFromTheTopAndTheDetailLineCrossFadesOnTheirSprings) {
    GeneralSettingsView& view = open();
    // Animations are turned on here, so fades run and their durations can be compared with the
    // springs.
    platform::Motion::setAnimationsOff(false);
    const int noticeSpring = platform::Timing::springy(platform::Spring{0.25, 0.85}).milliseconds();

    // The error notice's row: in at once for the layout, drawn coming down from above.
    watch->configure();
    watch->watcherFailed("Pelmora can't read ~/Shots.", watch->generation());
    QWidget* row = view.errorNotice()->parentWidget();
    while (row->parentWidget() && !platform::visibilityFade(row)) row = row->parentWidget();
    QVariantAnimation* coming = platform::visibilityFade(row);
    ASSERT_TRUE(coming);
    EXPECT_EQ(coming->duration(), noticeSpring);
    EXPECT_TRUE(rowShown(view.errorNotice()));
    // The row is already visible for layout, but its drawn progress starts near zero.
    EXPECT_LT(platform::visibilityProgress(row), 0.05);
    // Jumping to the end finishes the fade at once.
    coming->setCurrentTime(coming->duration());
    EXPECT_EQ(platform::visibilityProgress(row), 1);

    // It goes the same way, hidden only once it has left.
    watch->watcherReady(watch->generation());
    QVariantAnimation* going = platform::visibilityFade(row);
    ASSERT_TRUE(going);
    // While fading out, the row stays shown. It is hidden only when the fade reaches its end.
    EXPECT_TRUE(platform::isFadingOut(row));
    EXPECT_TRUE(rowShown(view.errorNotice()));
    going->setCurrentTime(going->duration());
    EXPECT_FALSE(rowShown(view.errorNotice()));

    // A new after-screenshot choice cross-fades its detail line on the 0.2-second spring.
    const QString before = view.afterScreenshotDetail()->text();
    const int index = int(AfterScreenshot::copyOnly);
    view.afterScreenshotPicker()->setCurrentIndex(index);
    emit view.afterScreenshotPicker()->activated(index);
    const platform::TextChange& fade = view.afterScreenshotDetail()->textChange();
    ASSERT_TRUE(fade.animation());
    EXPECT_EQ(fade.animation()->duration(), platform::Timing::springy(platform::Spring{0.2, 0.85}).milliseconds());
    // During the cross-fade the old text is kept as leaving, and the label already holds the new
    // text.
    EXPECT_EQ(fade.leaving(), before);
    EXPECT_EQ(view.afterScreenshotDetail()->text(), GeneralSettingsView::detailLine(AfterScreenshot::copyOnly));
    fade.animation()->setCurrentTime(fade.animation()->duration());
    EXPECT_TRUE(fade.leaving().isEmpty());
}

TEST_F(GeneralSettingsViewTest, ShowInFolderIsDisabledWithoutAFolderAndOpensTheFullPath) {
    watch->setIsEnabled(false);
    GeneralSettingsView& view = open();
    EXPECT_FALSE(view.showInFolderButton()->isEnabled());
    ASSERT_NE(view.folderRow()->detailLabel(), nullptr);
    // With watching off there is no folder, so the detail is empty and the button is disabled.
    EXPECT_EQ(view.folderRow()->detailLabel()->text(), "");

    view.watchingSwitch()->click();
    // The label shows a home-relative path, while the request below carries the full folder path.
    EXPECT_EQ(view.folderRow()->detailLabel()->text(), "~/Pictures/Screenshots");
    ASSERT_TRUE(view.showInFolderButton()->isEnabled());
    view.showInFolderButton()->click();
    EXPECT_EQ(workspace.requests(),
              (std::vector<RecordingWorkspace::Request>{{RecordingWorkspace::Request::Kind::openFolder, folder.string()}}));
}

TEST_F(GeneralSettingsViewTest, TheLoginSwitchShowsWhatTheLoginItemDidNotWhatWasAsked) {
    // The switch shows only what the login item accepted, so a refused request leaves it off.
    loginItem.refuses = true;
    GeneralSettingsView& view = open();
    view.loginSwitch()->click();
    EXPECT_FALSE(view.loginSwitch()->isChecked());

    loginItem.refuses = false;
    view.loginSwitch()->click();
    EXPECT_TRUE(view.loginSwitch()->isChecked());
    EXPECT_TRUE(loginItem.enabled);

    view.loginSwitch()->click();
    EXPECT_FALSE(view.loginSwitch()->isChecked());
    EXPECT_FALSE(loginItem.enabled);
}

TEST_F(GeneralSettingsViewTest, TheLoginSwitchStartsFromTheLoginItem) {
    loginItem.enabled = true;
    EXPECT_TRUE(open().loginSwitch()->isChecked());
}

TEST_F(GeneralSettingsViewTest, TheUsageSwitchRestartsAnalyticsOnEveryChangeButNotOnOpening) {
    GeneralSettingsView& view = open();
    // deliver runs before counting, so any restart caused by opening would show up here.
    deliver();
    EXPECT_EQ(analyticsRestarts, 0);
    view.usageSwitch()->click();
    view.usageSwitch()->click();
    deliver();
    // Two clicks mean two restarts, and the setting ends where it began.
    EXPECT_EQ(analyticsRestarts, 2);
    EXPECT_EQ(defaults->boolValue(platform::UsageAnalytics::enabledKey), true);
}

}  // namespace
}  // namespace pelmora
