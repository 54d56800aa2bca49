#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QObject>
#include <QPointer>

#include "editor/model/ExportSheetPresenter.h"
#include "sheet/ExportSheet.h"
#include "sheet/ExportSheetModel.h"
#include "platform/ui/WindowPlacement.h"

class QWidget;

namespace pelmora {

namespace platform {
class Alerts;
class FileDialogs;
class Scheduler;
struct SaveFileRequest;
}  // namespace platform

// `name` with its extension swapped for the format's: the text after the last dot counts as
// an extension only when it is not empty and holds no space, so a name that ends in a time
// ("… at 12.00.00 AM") is never cut. An empty name becomes "beautified".
std::string nameInStepWithFormat(const std::string& name, ExportFormat format);

// One export: the export sheet in a window-modal dialog on the editor's window, then, after
// Save…, the save dialog for a file of the chosen format. The file's name is held to the
// format; when that makes it the name of another file that exists, the user is asked before
// it is replaced, and is back in the save dialog when it is not. A folder (or a link to one)
// under that name is never offered for replacement: the user is told a folder has the name
// and is back in the save dialog on it. `done` runs exactly once, with the
// sheet's last size and format, and the file to write or none. Main thread only.
class ExportPanel : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::Scheduler* scheduler = nullptr;
        platform::FileDialogs* dialogs = nullptr;
        platform::Alerts* alerts = nullptr;
        // The free area the dialog must lie in; its screen's when none is given.
        platform::AreaOf availableArea;
    };

    ExportPanel(QWidget* window, const ExportSheetSetup& setup, Services services,
                ExportSheet::SaveLookForm saveLookForm, std::function<void(ExportSheetEnd)> done);
    ~ExportPanel() override;

    // Refreshes the preview and shows the sheet.
    void begin();

    ExportSheetModel& model() { return *model_; }
    ExportSheet* sheet() const { return sheet_; }
    QDialog* dialog() const { return dialog_; }
    // True once `done` has run; the panel then only waits to be deleted.
    bool hasEnded() const { return ended_; }
    // The name the save dialog offers, kept in step with the format.
    const std::string& saveName() const { return saveName_; }

    // The sheet's Cancel and Save…: end the sheet with 0 or 1.
    void cancel();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the dialog to the sheet's wish, no larger than the free area leaves room for with
    // the window manager's frame, and keeps it inside that area once shown.
    void fitToScreen();
    void syncToFormat();
    void endSheet(int code);
    void sheetDidEnd(int code);
    void askForFile(const platform::SaveFileRequest& request);
    void fileChosen(const std::filesystem::path& chosen);
    void askToReplace(const std::filesystem::path& file);
    // Says `why` the name cannot be saved over, then shows the save dialog again.
    void refuseName(const std::filesystem::path& file, const std::string& why);
    // The save dialog again, on the name `file` has, in its folder.
    void askAgain(const std::filesystem::path& file);
    void finish(std::optional<std::filesystem::path> file);

    Services services_;
    ExportSheetModel* model_;
    QPointer<QDialog> dialog_;
    ExportSheet* sheet_ = nullptr;
    std::string saveName_;
    std::filesystem::path saveFolder_;
    std::function<void(ExportSheetEnd)> done_;
    bool ended_ = false;
};

// What the editor model shows the export sheet through: each export gets an ExportPanel on
// the window `window` answers. Main thread only.
class ExportPanelPresenter : public ExportSheetPresenter {
public:
    ExportPanelPresenter(std::function<QWidget*()> window, ExportPanel::Services services);

    // The form the save-look link opens; none leaves the link out.
    void setSaveLookForm(ExportSheet::SaveLookForm form) { saveLookForm_ = std::move(form); }

    bool hasHostWindow() override;
    void present(ExportSheetSetup setup, std::function<void(ExportSheetEnd)> done) override;

    // The export under way, for tests; none between exports.
    ExportPanel* current() const { return current_ && !current_->hasEnded() ? current_.data() : nullptr; }

private:
    std::function<QWidget*()> window_;
    ExportPanel::Services services_;
    ExportSheet::SaveLookForm saveLookForm_;
    QPointer<ExportPanel> current_;
};

}  // namespace pelmora
