#include "sheet/ExportPanel.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "export/ExportFileName.h"
#include "export/OutputFile.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Folders.h"
#include "platform/ui/WindowPlacement.h"

namespace pelmora {

namespace {

constexpr const char* fallbackName = "beautified";

bool isExtension(const std::string& text) { return !text.empty() && text.find(' ') == std::string::npos; }

platform::SaveFileType saveType(ExportFormat format) {
    return {std::string(label(format)) + " image", std::string(fileExtension(format))};
}

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

// What stands under the name a save would write.
enum class AtName { nothing, replaceable, folder };

// The write renames its file over whatever has the name, a dangling link included; only a
// folder stops it. A link to a folder is told as the folder it shows: replacing the link is
// not what a user who sees a folder there asks for.
AtName whatIsAt(const std::filesystem::path& file) {
    std::error_code error;
    const auto type = std::filesystem::symlink_status(file, error).type();
    // What cannot be looked at is the write's to report.
    if (error || type == std::filesystem::file_type::not_found) return AtName::nothing;
    if (type == std::filesystem::file_type::directory) return AtName::folder;
    if (type == std::filesystem::file_type::symlink && std::filesystem::is_directory(file, error)) {
        return AtName::folder;
    }
    return AtName::replaceable;
}

}  // namespace

std::string nameInStepWithFormat(const std::string& name, ExportFormat format) {
    std::string stem = name;
    const auto dot = stem.rfind('.');
    // A leading dot starts a hidden name rather than an extension.
    if (dot != std::string::npos && dot > 0 && isExtension(stem.substr(dot + 1))) stem.erase(dot);
    if (stem.empty()) stem = fallbackName;
    return stem + "." + std::string(fileExtension(format));
}

ExportPanel::ExportPanel(QWidget* window, const ExportSheetSetup& setup, Services services,
                         ExportSheet::SaveLookForm saveLookForm, std::function<void(ExportSheetEnd)> done)
    : QObject(window),
      services_(services),
      model_(new ExportSheetModel(setup, {services.scheduler, services.dialogs}, this)),
      saveName_(setup.fileName),
      saveFolder_(setup.saveFolder),
      done_(std::move(done)) {
    QPointer<ExportPanel> panel(this);
    model_->setOnFormatChange([panel] {
        if (panel) panel->syncToFormat();
    });
    syncToFormat();

    dialog_ = new QDialog(window);
    dialog_->setWindowTitle("Export");
    dialog_->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog's size is the sheet's wish, held to the screen by fitToScreen.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    sheet_ = new ExportSheet(
        *model_,
        [panel] {
            if (panel) panel->cancel();
        },
        [panel] {
            if (panel) panel->save();
        },
        std::move(saveLookForm), dialog_);
    layout->addWidget(sheet_);
    dialog_->installEventFilter(this);
    fitToScreen();
    sheet_->setFocus();
    connect(dialog_, &QDialog::finished, this, [panel](int code) {
        if (panel) panel->sheetDidEnd(code);
    });
}

ExportPanel::~ExportPanel() {
    if (dialog_) dialog_->deleteLater();
}

void ExportPanel::begin() {
    model_->refresh();
    fitToScreen();
    dialog_->open();
    // Placed over its window by the toolkit; kept on the screen, title bar included.
    fitToScreen();
}

bool ExportPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_ && event->type() == QEvent::LayoutRequest) fitToScreen();
    return QObject::eventFilter(watched, event);
}

void ExportPanel::fitToScreen() {
    if (!dialog_ || !sheet_) return;
    const QRect available =
        services_.availableArea ? services_.availableArea(*dialog_) : platform::availableArea(*dialog_);
    platform::fitInside(dialog_, sheet_->sizeHint(), available);
}

void ExportPanel::syncToFormat() { saveName_ = nameInStepWithFormat(saveName_, model_->format()); }

void ExportPanel::cancel() { endSheet(QDialog::Rejected); }

void ExportPanel::save() {
    // Return and the button both come here; an invalid size cannot be saved.
    if (!model_->choice().preset()) return;
    endSheet(QDialog::Accepted);
}

void ExportPanel::endSheet(int code) {
    if (dialog_ && dialog_->isVisible()) dialog_->done(code);
}

void ExportPanel::sheetDidEnd(int code) {
    if (ended_) return;
    if (code != QDialog::Accepted || !services_.dialogs) {
        finish(std::nullopt);
        return;
    }
    platform::SaveFileRequest request;
    request.name = saveName_;
    request.type = saveType(model_->format());
    if (!saveFolder_.empty()) request.folder = saveFolder_;
    askForFile(request);
}

void ExportPanel::askForFile(const platform::SaveFileRequest& request) {
    platform::SaveFileRequest onWindow = request;
    // On the editor's window: by now the closed sheet may still count as the active one.
    onWindow.window = qobject_cast<QWidget*>(parent());
    QPointer<ExportPanel> panel(this);
    services_.dialogs->saveFile(onWindow, [panel](std::optional<std::filesystem::path> file) {
        if (!panel) return;
        if (file && !file->empty()) {
            panel->fileChosen(*file);
        } else {
            panel->finish(std::nullopt);
        }
    });
}

void ExportPanel::fileChosen(const std::filesystem::path& chosen) {
    const std::filesystem::path file = exportFilePath(chosen, model_->format());
    const AtName at = whatIsAt(file);
    // The dialog has asked about the name it returned, and only about that one.
    if (at == AtName::nothing || (at == AtName::replaceable && file == chosen)) {
        finish(file);
        return;
    }
    // Asked or told from a call of its own: the dialog that answered may still be closing.
    QPointer<ExportPanel> panel(this);
    std::optional<std::string> refusal;
    // In the words a failed write would use.
    if (at == AtName::folder) refusal = OutputFileError::fromErrno(EISDIR, file).description();
    QMetaObject::invokeMethod(
        this,
        [panel, file, refusal] {
            if (!panel) return;
            if (refusal) {
                panel->refuseName(file, *refusal);
            } else {
                panel->askToReplace(file);
            }
        },
        Qt::QueuedConnection);
}

void ExportPanel::askToReplace(const std::filesystem::path& file) {
    if (ended_) return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.message = quoted(file.filename().string()) + " already exists. Do you want to replace it?";
    alert.informativeText = "A file with the same name already exists in " +
                            quoted(platform::folderDisplayName(file.parent_path())) +
                            ". Replacing it will overwrite its current contents.";
    alert.buttons = {{"Cancel", true, true, false}, {"Replace", false, false, true}};
    constexpr std::size_t replace = 1;
    const platform::AlertAnswer answer =
        services_.alerts ? services_.alerts->run(alert, qobject_cast<QWidget*>(parent())) : platform::AlertAnswer{};
    if (ended_) return;
    if (answer.button == replace) {
        finish(file);
        return;
    }
    askAgain(file);
}

void ExportPanel::refuseName(const std::filesystem::path& file, const std::string& why) {
    if (ended_) return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.message = why;
    alert.informativeText = "Choose another name.";
    alert.buttons = {{"OK", true, true, false}};
    if (services_.alerts) services_.alerts->run(alert, qobject_cast<QWidget*>(parent()));
    if (ended_) return;
    askAgain(file);
}

void ExportPanel::askAgain(const std::filesystem::path& file) {
    // Back in the save dialog, which now offers the name the file would have had.
    platform::SaveFileRequest request;
    request.name = file.filename().string();
    request.type = saveType(model_->format());
    if (file.has_parent_path()) request.folder = file.parent_path();
    askForFile(request);
}

void ExportPanel::finish(std::optional<std::filesystem::path> file) {
    if (ended_) return;
    ended_ = true;
    ExportSheetEnd end{model_->choice().preset(), model_->format(), std::move(file)};
    auto done = std::move(done_);
    deleteLater();
    if (done) done(std::move(end));
}

ExportPanelPresenter::ExportPanelPresenter(std::function<QWidget*()> window, ExportPanel::Services services)
    : window_(std::move(window)), services_(services) {}

bool ExportPanelPresenter::hasHostWindow() { return window_ && window_(); }

void ExportPanelPresenter::present(ExportSheetSetup setup, std::function<void(ExportSheetEnd)> done) {
    QWidget* window = window_ ? window_() : nullptr;
    if (!window || current()) {
        // One export at a time; a second request while the sheet is up ends at once.
        if (done) done(ExportSheetEnd{setup.preset, setup.format, std::nullopt});
        return;
    }
    auto* panel = new ExportPanel(window, setup, services_, saveLookForm_, std::move(done));
    current_ = panel;
    panel->begin();
}

}  // namespace pelmora
