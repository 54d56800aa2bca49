#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

#include "feedback/FeedbackClient.h"

class QObject;

namespace pelmora {

struct Feedback;
struct FeedbackContext;

namespace platform {
class Defaults;
class Scheduler;
}  // namespace platform

// Sends one feedback message: one request, never retried, queued or logged. Every failure
// becomes one of three errors whose texts the form shows.
class FeedbackSender {
public:
    static constexpr std::chrono::seconds timeout{60};
    static constexpr const char* installIDKey = "feedbackInstallID";

    struct SendError {
        enum class Kind { tooMany, refused, unreachable };
        Kind kind = Kind::unreachable;
        QString message;  // `refused`: the server's answer; never shown

        bool operator==(const SendError&) const = default;
        // The text the user reads, naming the support address of this build.
        QString text() const;
        QString text(const QString& supportAddress) const;
    };
    using Done = std::function<void(std::optional<SendError>)>;

    // The anonymous id of this installation: made once, stored under "feedbackInstallID".
    static QString installID(platform::Defaults& defaults);
    // The support mailbox of this build as a bare address; "us" when none is set.
    static QString supportAddress();

    // Posts `feedback` to "/feedback" and calls `done` on the main thread with none on
    // success, or the error. `context` as for FeedbackClient::post.
    static void send(const Feedback& feedback, const FeedbackContext& facts, const FeedbackClient& client,
                     platform::Defaults& defaults, platform::Scheduler& scheduler, QObject* context, Done done);

    static SendError mapError(const FeedbackClient::ClientError& error);
};

}  // namespace pelmora
