/*
 * Runs the open, save and folder choices through Qt file dialogs, using Qt's own widgets instead
 * of the desktop's dialogs while a test host is active. The open and folder dialogs block in exec
 * and are deleted before returning; the save dialog opens without waiting and delivers its choice
 * through a callback. Start folders are worked out from a remembered folder stored in the
 * defaults. The scripted dialogs record each request and answer from a queue kept for each dialog.
 */
#include "platform/desktop/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include "platform/desktop/Folders.h"
#include "platform/store/Defaults.h"
#include "platform/store/TestHost.h"

namespace pelmora::platform {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::optional<std::filesystem::path> firstChoice(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    // Only the first selection is used; an empty list or an empty first entry reads as cancelled.
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
}

// Parented to `window`, else the active window; Qt's own widgets under tests, where no
// portal answers.
QFileDialog* makeDialog(QFileDialog::AcceptMode mode, QWidget* window = nullptr) {
    auto* dialog = new QFileDialog(window ? window : QApplication::activeWindow());
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontUseNativeDialog, TestHost::isActive());
    return dialog;
}

void startIn(QFileDialog& dialog, const std::optional<std::filesystem::path>& folder) {
    if (folder) dialog.setDirectory(QString::fromStdString(folder->string()));
}

std::optional<std::filesystem::path> runModally(QFileDialog* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    std::optional<std::filesystem::path> choice;
    // The choice is read before the delete, because the selection lives in the dialog.
    if (dialog->exec() == QDialog::Accepted) choice = firstChoice(*dialog);
    delete dialog;
    return choice;
}

class SystemFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> openImage(const OpenImageRequest& request) override {
        QFileDialog* dialog = makeDialog(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setWindowTitle(qs(request.message));
        dialog->setLabelText(QFileDialog::Accept, qs(request.prompt));
        // Exactly what the image reader decodes: offering more would only lead to a refusal.
        dialog->setNameFilter(
            QStringLiteral("Images (*.png *.jpg *.jpeg *.tif *.tiff *.heic *.heif *.gif *.bmp *.webp)"));
        startIn(*dialog, request.folder);
        return runModally(dialog);
    }

    void saveFile(const SaveFileRequest& request, SaveDone done) override {
        QFileDialog* dialog = makeDialog(QFileDialog::AcceptSave, request.window);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(qs(request.type.name) + QStringLiteral(" (*.") + qs(request.type.extension) +
                              QLatin1Char(')'));
        dialog->setDefaultSuffix(qs(request.type.extension));
        startIn(*dialog, request.folder);
        dialog->selectFile(qs(request.name));
        // Window-modal, so only the parent window is blocked while the dialog is up.
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog deletes itself on close, and as the connection's context it takes the
        // callback with it. `done` runs later from the event loop, after saveFile has returned.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
            done(result == QDialog::Accepted ? firstChoice(*dialog) : std::nullopt);
        });
        dialog->open();
    }

    std::optional<std::filesystem::path> chooseFolder(const ChooseFolderRequest& request) override {
        QFileDialog* dialog = makeDialog(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setWindowTitle(qs(request.message));
        dialog->setLabelText(QFileDialog::Accept, qs(request.prompt));
        startIn(*dialog, request.folder);
        return runModally(dialog);
    }
};

bool isDialogFolder(const std::filesystem::path& path) {
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // fails the check, as a relative path does.
    std::error_code error;
    return path.is_absolute() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path dialogStartFolder(const std::optional<std::filesystem::path>& remembered) {
    if (remembered && isDialogFolder(*remembered)) return *remembered;
    if (const auto pictures = picturesFolder(); isDialogFolder(pictures)) return pictures;
    return homeFolder();
}

std::filesystem::path rememberedDialogFolder(const Defaults& defaults, std::string_view key) {
    const auto stored = defaults.string(key);
    // A stored text becomes the remembered folder; when none is stored, the choice falls through
    // to Pictures and then to home.
    return dialogStartFolder(stored ? std::optional<std::filesystem::path>(*stored) : std::nullopt);
}

void rememberDialogFolder(Defaults& defaults, std::string_view key, const std::filesystem::path& chosen) {
    // For "/home/u/Pictures/shot.png" this stores "/home/u/Pictures"; a bare "shot.png" has an
    // empty parent, so nothing is stored.
    const std::filesystem::path folder = chosen.parent_path();
    if (folder.is_absolute()) defaults.set(key, folder.string());
}

FileDialogs& FileDialogs::shared() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

ScriptedFileDialogs::Answer ScriptedFileDialogs::next(std::deque<Answer>& answers) {
    // Running out of answers reads as cancelled, the same as a scripted empty answer.
    if (answers.empty()) return std::nullopt;
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedFileDialogs::openImage(const OpenImageRequest& request) {
    requests_.emplace_back(request);
    return next(openAnswers_);
}

void ScriptedFileDialogs::saveFile(const SaveFileRequest& request, SaveDone done) {
    requests_.emplace_back(request);
    // Answered synchronously, before saveFile returns, unlike the real dialog.
    done(next(saveAnswers_));
}

std::optional<std::filesystem::path> ScriptedFileDialogs::chooseFolder(const ChooseFolderRequest& request) {
    requests_.emplace_back(request);
    return next(folderAnswers_);
}

}  // namespace pelmora::platform
