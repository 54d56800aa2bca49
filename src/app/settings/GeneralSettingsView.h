#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QUrl>
#include <QWidget>

#include "watch/AfterScreenshot.h"

class QComboBox;
class QLabel;

namespace pelmora {

namespace platform {
class Defaults;
class Workspace;
}  // namespace platform
class LaunchAtLogin;
class Notice;
class SettingRow;
class SettingSwitch;
class SmallButton;
class ToneLabel;
class WatchCoordinator;

// The General tab of the settings window: what happens to new screenshots and how the
// application behaves. It keeps no setting of its own: every control reads and writes where
// its setting lives (the watch coordinator, the login item, the standard defaults) and the
// pane follows changes made anywhere else. Main thread only.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* balanceEdgesKey = "balanceEdges";
    static constexpr const char* looksIn3DKey = "looksIn3D";

    struct Services {
        WatchCoordinator& watch;
        LaunchAtLogin& launchAtLogin;
        platform::Defaults& defaults;
        platform::Workspace& workspace;
        std::function<void()> restartAnalytics;
        std::filesystem::path home;   // shown as "~" at the start of the folder
        QUrl privacySettingsURL;      // none here: its button is hidden

        // The application's shared instances.
        static Services application();
    };

    explicit GeneralSettingsView(Services services, QWidget* parent = nullptr);

    // The option title, symbol and detail line of each after-screenshot choice.
    static QString optionTitle(AfterScreenshot choice);
    static const char* optionSymbol(AfterScreenshot choice);
    static QString detailLine(AfterScreenshot choice);
    // The sentence of the destination notice for a place screenshots go to.
    static QString destinationText(const std::string& place);

    // The controls, for tests and pictures.
    SettingSwitch* watchingSwitch() const { return watching_; }
    QComboBox* afterScreenshotPicker() const { return picker_; }
    QWidget* afterScreenshotBlock() const { return afterBlock_; }
    ToneLabel* afterScreenshotDetail() const { return afterDetail_; }
    SettingSwitch* centringSwitch() const { return centring_; }
    SettingSwitch* depthSwitch() const { return depth_; }
    SettingRow* folderRow() const { return folderRow_; }
    SmallButton* showInFolderButton() const { return showInFolder_; }
    Notice* destinationNotice() const { return destinationNotice_; }
    Notice* errorNotice() const { return errorNotice_; }
    SmallButton* privacyButton() const { return privacyButton_; }
    SettingSwitch* loginSwitch() const { return login_; }
    SettingSwitch* usageSwitch() const { return usage_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void paintOptionSymbols();
    // Shows every setting as it is now.
    void refresh();
    bool storedFlag(const char* key) const;
    enum class RowKind { notice, plain };
    void setRowShown(QWidget* row, bool shown, RowKind kind);

    Services services_;
    std::optional<bool> shownUsage_;

    SettingSwitch* watching_ = nullptr;
    QWidget* afterBlock_ = nullptr;
    QComboBox* picker_ = nullptr;
    ToneLabel* afterDetail_ = nullptr;
    SettingSwitch* centring_ = nullptr;
    SettingSwitch* depth_ = nullptr;
    SettingRow* folderRow_ = nullptr;
    SmallButton* showInFolder_ = nullptr;
    QWidget* destinationRow_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QWidget* privacyRow_ = nullptr;
    Notice* destinationNotice_ = nullptr;
    Notice* errorNotice_ = nullptr;
    SmallButton* privacyButton_ = nullptr;
    SettingSwitch* login_ = nullptr;
    SettingSwitch* usage_ = nullptr;
};

}  // namespace pelmora
