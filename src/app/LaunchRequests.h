#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QObject>

#include "app/LaunchRequest.h"

namespace pelmora {

namespace platform {
class Pasteboard;
}  // namespace platform
class ImageService;

// Carries out what a launch asked for, this launch's own or one forwarded by a later
// launch: come forward, open the first image among files, or beautify. Coming forward and
// opening answer at once; beautifying answers once an image has been found and decoded in
// the background. Whatever may ask the user a question runs in a later main-thread task,
// never inside the socket's callback. Main thread.
class LaunchRequests : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> raise;                    // brings the running application forward
        std::function<platform::Pasteboard&()> clipboard;
    };
    using Answer = std::function<void(const LaunchReply&)>;

    LaunchRequests(ImageService& service, Hooks hooks, QObject* parent = nullptr);

    // Starts what `request` asks for and passes the reply to `answer` (at once, or later
    // on the main thread).
    void handle(const LaunchRequest& request, Answer answer);
    // Opens the first file that is an image, as a file opened from the desktop: the editor
    // comes forward, unsaved work is asked about, then the image loads. Files that are not
    // regular image files are passed over; without any image nothing happens. False then.
    bool openFiles(const std::vector<std::filesystem::path>& files);

private:
    ImageService& service_;
    Hooks hooks_;
};

}  // namespace pelmora
