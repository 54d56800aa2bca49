/*
 * Routes a launch request by its verb, either to the raise hook or to the image service. Activate
 * answers at once with an empty reply. Open and beautify move the answer into the service's
 * completion callback and turn what it reports into an Outcome.
 */
#include "app/LaunchRequests.h"

#include <optional>
#include <string>
#include <utility>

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
        service_.openFiles(request.files, [answer = std::move(answer)](const ImageService::Opening& opening) {
            answer({{opening.error}, opening.failureShown});
        });
        return;
    case LaunchRequest::Verb::beautify: {
        auto reply = [answer = std::move(answer)](std::optional<std::string> error) { answer({{std::move(error)}}); };
        // With no files, the image to beautify comes from the clipboard hook's pasteboard;
        // otherwise the listed files are wrapped as one pasteboard.
        if (request.files.empty()) service_.beautifyImage(hooks_.clipboard(), std::move(reply));
        else service_.beautifyImage(FileListPasteboard(request.files), std::move(reply));
        return;
    }
    }
}

}  // namespace pelmora
