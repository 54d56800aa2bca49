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
    if (request.verb == LaunchRequest::Verb::activate) {
        if (hooks_.raise) hooks_.raise();
        answer({});
        return;
    }
    // Opening decodes before it answers, as beautifying does: the launch that asked says why
    // nothing opened, and the running application neither asks nor shows anything for it.
    auto reply = [answer = std::move(answer)](std::optional<std::string> error) { answer({std::move(error)}); };
    const bool fromClipboard = request.verb == LaunchRequest::Verb::beautify && request.files.empty();
    if (fromClipboard) service_.beautifyImage(hooks_.clipboard(), std::move(reply));
    else service_.beautifyImage(FileListPasteboard(request.files), std::move(reply));
}

}  // namespace pelmora
