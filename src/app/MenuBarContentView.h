#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QString>
#include <QWidget>

namespace pelmora {

class WatchCoordinator;

// One row of the menu-bar window: a symbol, a title and at its trailing end a switch, a
// shortcut text or nothing. The whole row is the click target; an enabled row under the
// pointer is filled with the accent colour and its texts turn white.
class MenuRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 26;

    MenuRow(QString symbol, const QString& title, std::optional<QString> shortcut, QWidget* parent = nullptr);

    // Shows a switch in this state instead of a shortcut.
    void setIsOn(std::optional<bool> isOn);
    // Where the switch's knob is drawn on its way, 0 off and 1 on (a spring may overshoot).
    void setSwitchProgress(double progress);
    std::optional<bool> isOn() const { return isOn_; }
    const std::optional<QString>& shortcutText() const { return shortcut_; }
    bool isHovered() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QString symbol_;
    std::optional<QString> shortcut_;
    std::optional<bool> isOn_;
    double switchProgress_ = 0;
    bool hovered_ = false;
};

// The menu-bar window's content: the application's icon, name and watching status, then the
// rows to open the editor, switch watching, open settings, send feedback and quit. There is
// no update row: the package manager updates the application here. It keeps no state: the
// status and the switch follow the shared coordinator. Ctrl+E, Ctrl+, and Ctrl+Q run their
// rows while its window is active.
class MenuBarContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int windowWidth = 290;
    static constexpr const char* watchingText = "Beautifying new screenshots";
    static constexpr const char* pausedText = "Paused";

    // What the rows reach outside the view.
    struct Actions {
        std::function<void()> dismiss;        // closes the menu-bar window
        std::function<void()> showEditor;
        std::function<void()> openSettings;
        std::function<void()> activate;       // brings the application forward
        std::function<void()> showFeedback;
        std::function<void()> quit;           // the application's quit request
    };

    MenuBarContentView(WatchCoordinator& watch, Actions actions, QWidget* parent = nullptr);

    MenuRow* openEditorRow() const { return openEditor_; }
    MenuRow* watchingRow() const { return watching_; }
    MenuRow* settingsRow() const { return settings_; }
    MenuRow* feedbackRow() const { return feedback_; }
    MenuRow* quitRow() const { return quit_; }
    QString statusText() const;

    // Reads the watching switch again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addDivider();
    void openEditor();
    void toggleWatching();
    void openSettings();
    void sendFeedback();
    void quit();
    void showWatching(double progress);

    WatchCoordinator& watch_;
    Actions actions_;
    QWidget* header_ = nullptr;
    MenuRow* openEditor_ = nullptr;
    MenuRow* watching_ = nullptr;
    MenuRow* settings_ = nullptr;
    MenuRow* feedback_ = nullptr;
    MenuRow* quit_ = nullptr;
    std::optional<bool> shownWatching_;
    double watchingProgress_ = 1;
    QPointer<QVariantAnimation> watchingAnimation_;
};

}  // namespace pelmora
