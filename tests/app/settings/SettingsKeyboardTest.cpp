#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QTest>
#include <gtest/gtest.h>

#include "app/settings/SettingsStyle.h"
#include "app/settings/SettingsTestSupport.h"
#include "app/settings/SettingsView.h"
#include "kit/LinkButton.h"
#include "platform/desktop/UsageAnalytics.h"
#include "support/TabWalk.h"

namespace pelmora {
namespace {

using platform::BundleInfo;
using platform::RecordingWorkspace;
using testing_support::TabStop;

const BundleInfo bundle({{std::string(BundleInfo::displayNameKey), std::string("Pelmora")},
                         {std::string(BundleInfo::shortVersionKey), std::string("2.1.0")},
                         {std::string(BundleInfo::versionKey), std::string("57")}});

// The settings window over the panes' test services, shown and active.
class SettingsKeyboardTest : public testing::SettingsPaneTest {
protected:
    std::unique_ptr<SettingsView> window;

    SettingsView& open(QUrl privacySettings = {}) {
        GeneralSettingsView::Services general = generalServices();
        general.privacySettingsURL = privacySettings;
        window = std::make_unique<SettingsView>(general, aboutServices(bundle));
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }

    void TearDown() override {
        window.reset();
        SettingsPaneTest::TearDown();
    }

    std::vector<TabStop> generalStops(bool privacy) {
        GeneralSettingsView& g = window->general();
        std::vector<TabStop> stops{{"general-tab", window->tabButton(SettingsView::Tab::general)},
                                {"watching", g.watchingSwitch()},
                                {"after-screenshot", g.afterScreenshotPicker()},
                                {"centring", g.centringSwitch()},
                                {"depth", g.depthSwitch()},
                                {"show-in-folder", g.showInFolderButton()}};
        if (privacy) stops.push_back({"privacy-settings", g.privacyButton()});
        stops.push_back({"login", g.loginSwitch()});
        stops.push_back({"usage", g.usageSwitch()});
        return stops;
    }

    std::vector<TabStop> aboutStops() {
        AboutSettingsView& a = window->about();
        return {{"about-tab", window->tabButton(SettingsView::Tab::about)},
                {"website", a.websiteLink()},
                {"privacy-policy", a.privacyLink()},
                {"send-feedback", a.feedbackButton()},
                {"support", a.supportLink()}};
    }

};

// The window opens with nothing focused. From there Tab goes through every control of the
// shown pane in reading order, starting at the chosen tab (the tabs are one stop, as a group
// of choices), and around again; Shift+Tab comes back the same way. Labels, the version text
// and the scroll area are passed by, and so is what cannot act (the after-screenshot choice
// while not watching, Show in Folder while there is no folder). Each
// stop draws its focus: the window's picture around it, at scale 1 and 2, changes once the
// focus has moved on by at least half a ring's worth of pixels.
TEST_F(SettingsKeyboardTest, TabGoesThroughEveryControlInReadingOrderWithAVisibleFocus) {
    struct Case {
        const char* name;
        SettingsView::Tab tab;
        bool watching;
        bool failure;
        bool drawn;   // pictures written of each stop
    } cases[] = {
        // First, while no folder has been watched yet.
        {"General, not watching", SettingsView::Tab::general, false, false, false},
        {"General, watching a folder", SettingsView::Tab::general, true, false, true},
        {"General, with a failure and its privacy button", SettingsView::Tab::general, true, true, false},
        {"About", SettingsView::Tab::about, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watch->setIsEnabled(c.watching);
        SettingsView& w = open(c.failure ? QUrl("settings://privacy") : QUrl());
        if (c.failure) watch->watcherFailed("Pelmora can't read ~/Shots.", watch->generation());
        QCoreApplication::processEvents();
        w.choose(c.tab);
        std::vector<TabStop> stops = c.tab == SettingsView::Tab::about ? aboutStops() : generalStops(c.failure);
        // Not watching, the after-screenshot choice is off and there is no folder to show.
        if (!c.watching) {
            std::erase_if(stops, [](const TabStop& s) { return s.name == "after-screenshot" || s.name == "show-in-folder"; });
        }
        EXPECT_EQ(QApplication::focusWidget(), &w) << testing_support::focusedStop(stops);
        testing_support::expectTabWalk(w, stops, c.drawn ? "settings-focus" : "");
        window.reset();
    }
}

// Space and Return each press the focused control as a click would: a switch flips and
// writes its setting, a button and a link do what they say, a tab shows its pane. Left and
// Right move between the two tabs, choosing as they go, and stop at either end.
TEST_F(SettingsKeyboardTest, SpaceAndReturnPressTheFocusedControlAndArrowsMoveBetweenTheTabs) {
    watch->configure();
    SettingsView& w = open();
    GeneralSettingsView& g = w.general();
    const auto press = [&](QWidget* control, Qt::Key key) {
        control->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, key);
    };
    const auto stored = [&](const char* key) { return defaults->boolValue(key).value_or(true); };
    using Request = RecordingWorkspace::Request;
    std::size_t requests = 0;
    // The one request the last press made.
    const auto lastRequest = [&] {
        EXPECT_EQ(workspace.requests().size(), requests + 1);
        requests = workspace.requests().size();
        return requests > 0 ? workspace.requests().back() : Request{};
    };
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const bool sharing = stored(platform::UsageAnalytics::enabledKey);
        press(g.usageSwitch(), key);
        EXPECT_EQ(stored(platform::UsageAnalytics::enabledKey), !sharing);
        EXPECT_EQ(g.usageSwitch()->isChecked(), !sharing);
        const bool centring = stored(GeneralSettingsView::balanceEdgesKey);
        press(g.centringSwitch(), key);
        EXPECT_EQ(stored(GeneralSettingsView::balanceEdgesKey), !centring);
        const bool watching = watch->isEnabled();
        press(g.watchingSwitch(), key);
        EXPECT_EQ(watch->isEnabled(), !watching);
        watch->setIsEnabled(true);
        const bool login = loginItem.enabled;
        press(g.loginSwitch(), key);
        EXPECT_EQ(loginItem.enabled, !login);

        press(g.showInFolderButton(), key);
        EXPECT_EQ(lastRequest(), (Request{Request::Kind::openFolder, folder.string()}));

        press(w.tabButton(SettingsView::Tab::about), key);
        EXPECT_EQ(w.currentTab(), SettingsView::Tab::about);
        press(w.about().websiteLink(), key);
        EXPECT_EQ(lastRequest(), (Request{Request::Kind::openURL, "https://example.org/pelmora"}));
        const int feedback = feedbackRequests;
        press(w.about().feedbackButton(), key);
        EXPECT_EQ(feedbackRequests, feedback + 1);
        press(w.tabButton(SettingsView::Tab::general), key);
        EXPECT_EQ(w.currentTab(), SettingsView::Tab::general);
    }

    struct Arrow {
        Qt::Key key;
        SettingsView::Tab to;
    } arrows[] = {{Qt::Key_Left, SettingsView::Tab::general}, {Qt::Key_Right, SettingsView::Tab::about},
                  {Qt::Key_Right, SettingsView::Tab::about}, {Qt::Key_Left, SettingsView::Tab::general}};
    w.tabButton(SettingsView::Tab::general)->setFocus(Qt::TabFocusReason);
    for (const Arrow& arrow : arrows) {
        QTest::keyClick(QApplication::focusWidget(), arrow.key);
        EXPECT_EQ(w.currentTab(), arrow.to) << QKeySequence(arrow.key).toString().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w.tabButton(arrow.to));
    }
}

}  // namespace
}  // namespace pelmora
