#include "app/LaunchRequests.h"

#include "app/FileListPasteboard.h"
#include "intake/watch/ImageService.h"

namespace pelmora {

LaunchRequests::LaunchRequests(ImageService& service, Hooks hooks, QObject* parent)
    : QObject(parent), service_(service), hooks_(std::move(hooks)) {}

LaunchReply LaunchRequests::handle(const LaunchRequest& request) {
    switch (request.verb) {
    case LaunchRequest::Verb::activate:
        if (hooks_.raise) hooks_.raise();
        return {};
    case LaunchRequest::Verb::open:
        openFiles(request.files);
        return {};
    case LaunchRequest::Verb::beautify:
        if (request.files.empty()) return {service_.beautifyImage(hooks_.clipboard())};
        return {service_.beautifyImage(FileListPasteboard(request.files))};
    }
    return {};
}

bool LaunchRequests::openFiles(const std::vector<std::filesystem::path>& files) {
    const auto found = FileListPasteboard(files).readImage();
    const auto* file = found ? std::get_if<platform::PasteboardFile>(&*found) : nullptr;
    if (!file) return false;
    service_.openInEditor(ScreenshotImage::Pasted::file(file->path));
    return true;
}

}  // namespace pelmora
