#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QWidget;

namespace pelmora::platform {

class Defaults;

// The one file type a save dialog offers.
struct SaveFileType {
    std::string name;       // "PNG image"
    std::string extension;  // "png", without the dot
    bool operator==(const SaveFileType&) const = default;
};

// Choosing an image file to open (png, jpeg, tiff, heic; one file).
struct OpenImageRequest {
    std::string message;  // "Choose a screenshot to beautify"
    std::string prompt;   // the accept button: "Open"
    std::optional<std::filesystem::path> folder{};  // where the dialog starts
    bool operator==(const OpenImageRequest&) const = default;
};

// Choosing where to save one file: the name is offered with the type's extension already
// in step (a portal dialog's typed name cannot be read back while it is open).
struct SaveFileRequest {
    std::string name;  // "Pelmora 2025-01-01 at 12.00.00 AM.png"
    SaveFileType type;
    std::optional<std::filesystem::path> folder;
    QWidget* window = nullptr;  // the window the dialog is attached to; the active one when none
    bool operator==(const SaveFileRequest&) const = default;
};

// Choosing a folder (folders only; new ones may be made).
struct ChooseFolderRequest {
    std::string message;
    std::string prompt;
    std::optional<std::filesystem::path> folder;
    bool operator==(const ChooseFolderRequest&) const = default;
};

// The open, save and folder dialogs. Open and folder run modally and return the choice;
// save is a sheet on the active window that hands its choice to `done` later. None means
// cancelled. The desktop's own (portal) dialogs in the application, Qt's own in tests.
// Main thread only, from queued calls; the event loop runs while a dialog is up.
class FileDialogs {
public:
    using SaveDone = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~FileDialogs() = default;

    virtual std::optional<std::filesystem::path> openImage(const OpenImageRequest& request) = 0;
    virtual void saveFile(const SaveFileRequest& request, SaveDone done) = 0;
    virtual std::optional<std::filesystem::path> chooseFolder(const ChooseFolderRequest& request) = 0;

    static FileDialogs& shared();
};

// Where a dialog that keeps its place starts: `remembered`, the folder last chosen from in
// it, while that is still a folder; else the Pictures folder, else the home folder.
std::filesystem::path dialogStartFolder(const std::optional<std::filesystem::path>& remembered);
// The same for a dialog whose folder is stored under `key`, so that it outlives the process.
std::filesystem::path rememberedDialogFolder(const Defaults& defaults, std::string_view key);
// Keeps the folder of the chosen file `chosen` under `key` for the dialog's next opening.
void rememberDialogFolder(Defaults& defaults, std::string_view key, const std::filesystem::path& chosen);

// Dialogs for tests: every request is kept; answers are scripted per dialog and handed
// out in order (cancelled once they run out); a save answers at once.
class ScriptedFileDialogs : public FileDialogs {
public:
    using Request = std::variant<OpenImageRequest, SaveFileRequest, ChooseFolderRequest>;
    using Answer = std::optional<std::filesystem::path>;

    std::optional<std::filesystem::path> openImage(const OpenImageRequest& request) override;
    void saveFile(const SaveFileRequest& request, SaveDone done) override;
    std::optional<std::filesystem::path> chooseFolder(const ChooseFolderRequest& request) override;

    void answerOpen(Answer answer) { openAnswers_.push_back(std::move(answer)); }
    void answerSave(Answer answer) { saveAnswers_.push_back(std::move(answer)); }
    void answerFolder(Answer answer) { folderAnswers_.push_back(std::move(answer)); }

    const std::vector<Request>& requests() const { return requests_; }

private:
    static Answer next(std::deque<Answer>& answers);

    std::deque<Answer> openAnswers_, saveAnswers_, folderAnswers_;
    std::vector<Request> requests_;
};

}  // namespace pelmora::platform
