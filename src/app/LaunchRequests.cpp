#include "app/LaunchRequests.h"

#include "app/FileListPasteboard.h"
#include "watch/ImageService.h"

namespace pelmora {

LaunchRequests::LaunchRequests(ImageService& service, Hooks hooks, QObject* parent)
    : QObject(parent), service_(service), hooks_(std::move(hooks)) {}

void LaunchRequests::handle(const LaunchRequest& request, Answer answer) {
    switch (request.verb) {
    case LaunchRequest::Verb::activate:
        if (hooks_.raise) hooks_.raise();
        answer({});
        return;
    case LaunchRequest::Verb::open:
        // The launch that asked says why nothing opened; the running application shows nothing.
        answer(openFiles(request.files) ? LaunchReply{} : LaunchReply{ImageService::couldNotReadText});
        return;
    case LaunchRequest::Verb::beautify: {
        auto reply = [answer = std::move(answer)](std::optional<std::string> error) { answer({std::move(error)}); };
        if (request.files.empty()) service_.beautifyImage(hooks_.clipboard(), std::move(reply));
        else service_.beautifyImage(FileListPasteboard(request.files), std::move(reply));
        return;
    }
    }
    answer({});
}

bool LaunchRequests::openFiles(const std::vector<std::filesystem::path>& files) {
    const auto found = FileListPasteboard(files).readImage();
    const auto* file = found ? std::get_if<platform::PasteboardFile>(&*found) : nullptr;
    if (!file) return false;
    service_.openInEditor(ScreenshotImage::Pasted::file(file->path));
    return true;
}

}  // namespace pelmora
