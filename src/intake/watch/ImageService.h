#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "intake/ScreenshotImage.h"

namespace pelmora {

namespace platform {
class Pasteboard;
class TaskRunner;
}  // namespace platform
class EditorModel;

// Beautifies an image handed over from outside the editor: the files of a
// `pelmora --beautify FILE…` or, without files, the clipboard. It takes the image from a
// pasteboard and answers at once: with an error text when there is no readable image, else
// with nothing, having started a main-thread task that brings the editor forward, asks
// about unsaved work and opens the image there. The caller is never kept waiting for that
// question. Main thread; keeps no state between requests.
class ImageService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* couldNotReadText = "Pelmora couldn't read an image from that.";

    ImageService(std::function<EditorModel&()> model, std::function<void()> showEditor,
                 platform::TaskRunner& runner, QObject* parent = nullptr);

    // None when an image was found and its opening started; the text to show otherwise.
    std::optional<std::string> beautifyImage(const platform::Pasteboard& pasteboard);
    // Starts the main-thread task that brings the editor forward, asks about unsaved work
    // and, unless the user keeps the stage, opens `pasted`. Opened files take this way too.
    void openInEditor(const ScreenshotImage::Pasted& pasted);

private:
    std::function<EditorModel&()> model_;
    std::function<void()> showEditor_;
    platform::TaskRunner& runner_;
};

}  // namespace pelmora
