#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "intake/ScreenshotImage.h"

namespace pelmora {

namespace platform {
class Pasteboard;
class TaskRunner;
}  // namespace platform
class EditorModel;

// Beautifies an image handed over from outside the editor: the files of a `pelmora FILE…`
// or `pelmora --beautify FILE…` or, without files, the clipboard. It looks for the first image
// that decodes in the background and then answers: with an error text when there is none,
// else with nothing, having started a main-thread task that brings the editor forward, asks
// about unsaved work and opens the image there. The caller is never kept waiting for that
// question. Opened files that hold no image that decodes are reported in the editor, as its
// own intake reports them, when one of them is of an image type.
//
// One question at a time: an image handed over while an earlier one waits for its task or
// for the user's answer takes that one's place, and the answer applies to the newest. While
// the export sheet or a question stands over the stage, the task waits until they have
// closed, and asks then. Main thread.
class ImageService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* couldNotReadText = "Pelmora couldn't read an image from that.";

    // None when an image was found and its opening started; the text to show otherwise.
    using Answer = std::function<void(std::optional<std::string>)>;
    // For opened files: the same, and whether the editor came forward to show why nothing
    // opened.
    struct Opening {
        std::optional<std::string> error;
        bool failureShown = false;
    };
    using OpeningAnswer = std::function<void(const Opening&)>;

    ImageService(std::function<EditorModel&()> model, std::function<void()> showEditor,
                 platform::TaskRunner& runner, QObject* parent = nullptr);

    // Takes what the pasteboard holds now and answers later on the main thread, unless this
    // service is gone by then.
    void beautifyImage(const platform::Pasteboard& pasteboard, Answer answer);
    // Files opened from the desktop or a command line: the first that decodes opens as a
    // beautified image does. When none does but one is of an image type, the editor comes
    // forward with the intake's failure toast for the first such file, asking nothing and
    // leaving the stage as it is; without any, nothing stirs. Answers as beautifyImage does.
    void openFiles(std::vector<std::filesystem::path> files, OpeningAnswer answer);
    // Starts the main-thread task that brings the editor forward, asks about unsaved work
    // and, unless the user keeps the stage, opens `pasted`. Opened files take this way too.
    void openInEditor(const ScreenshotImage::Pasted& pasted);

private:
    void openWaiting();
    void showFailure(std::string text);

    std::function<EditorModel&()> model_;
    std::function<void()> showEditor_;
    platform::TaskRunner& runner_;
    // The newest image handed over whose task has not yet finished asking.
    std::optional<ScreenshotImage::Pasted> waiting_;
};

}  // namespace pelmora
