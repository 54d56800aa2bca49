#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "app/settings/AboutSettingsView.h"
#include "app/settings/GeneralSettingsView.h"

namespace pelmora {

// One item of the settings window's toolbar: its symbol above its title, highlighted while
// chosen; Space and Return choose it, and it wears the focus ring while it has the focus.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTabButton(std::string symbol, const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

// The content of the settings window, shown as that window itself: a toolbar of two tabs,
// General and About, over the chosen pane. It is 520 pixels wide on both tabs and exactly
// as tall as the pane shown, which never scrolls. Built once, it opens on General and keeps
// the chosen tab; closing only hides it. It opens with no control focused; Tab then goes
// through the chosen tab and the pane's controls in reading order. Main thread only.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 520;
    enum class Tab { general, about };

    SettingsView(GeneralSettingsView::Services general, AboutSettingsView::Services about,
                 QWidget* parent = nullptr);

    // Over the application's shared instances, built at the first call. `sendFeedback`
    // brings up the feedback window; only the first call's is used.
    static SettingsView& shared(std::function<void()> sendFeedback = {});
    // Opens the window or brings it forward.
    void present();

    Tab currentTab() const { return current_; }
    void choose(Tab tab);
    int tabCount() const { return int(tabs_.size()); }
    SettingsTabButton* tabButton(Tab tab) const { return tabs_[size_t(tab)]; }
    GeneralSettingsView& general() const { return *general_; }
    AboutSettingsView& about() const { return *about_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markChosen(Tab tab);
    void fitToPane();

    GeneralSettingsView* general_;
    AboutSettingsView* about_;
    QWidget* toolbar_;
    std::vector<SettingsTabButton*> tabs_;
    Tab current_ = Tab::general;
    bool placed_ = false;
};

}  // namespace pelmora
