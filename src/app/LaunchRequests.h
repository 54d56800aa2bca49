#pragma once

#include <functional>

#include <QObject>

#include "app/LaunchRequest.h"

namespace pelmora {

namespace platform {
class Pasteboard;
}  // namespace platform
class ImageService;

// Carries out what a launch asked for, this launch's own or one forwarded by a later
// launch: come forward, open the first image among files, or beautify. Coming forward
// answers at once; opening and beautifying answer once an image has been found and decoded
// in the background, so no question is asked for files that hold none. Files that hold no
// image that decodes leave the stage as it is: when one of them is of an image type the
// editor comes forward with the intake's failure toast, else nothing stirs; beautifying
// shows nothing then either. The answer says why in every case. Whatever may ask the user
// a question runs in a later main-thread task, never inside the socket's callback. Main
// thread.
class LaunchRequests : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> raise;                    // brings the running application forward
        std::function<platform::Pasteboard&()> clipboard;
    };
    struct Outcome {
        LaunchReply reply;
        // Nothing opened, and the editor came forward to say why.
        bool failureShown = false;
    };
    using Answer = std::function<void(const Outcome&)>;

    LaunchRequests(ImageService& service, Hooks hooks, QObject* parent = nullptr);

    // Starts what `request` asks for and passes the outcome to `answer` (at once, or later
    // on the main thread). Files open as files opened from the desktop: the first that
    // decodes, once it has, brings the editor forward, asks about unsaved work and loads.
    void handle(const LaunchRequest& request, Answer answer);

private:
    ImageService& service_;
    Hooks hooks_;
};

}  // namespace pelmora
