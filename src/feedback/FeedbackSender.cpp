/*
 * Sends one feedback message as one POST and turns its outcome into no error or a SendError. It
 * also gives the texts the user reads for each error, naming the support mailbox. The install id
 * used in the message body is made on first use and kept in defaults.
 */
#include "feedback/FeedbackSender.h"

#include <QUuid>

#include "feedback/Feedback.h"
#include "feedback/FeedbackContext.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/store/Defaults.h"

namespace pelmora {

// The address comes from this build's support mail URL.
QString FeedbackSender::SendError::text() const { return text(supportAddress()); }

QString FeedbackSender::SendError::text(const QString& address) const {
    switch (kind) {
        case Kind::tooMany:
            return QStringLiteral("That's a lot of feedback in one hour \u2014 try again later, or email ") + address +
                   QLatin1Char('.');
        case Kind::refused:
            return QStringLiteral("The server couldn't take this message. Email it to ") + address +
                   QStringLiteral(" instead?");
        case Kind::unreachable:
            return QStringLiteral("Couldn't reach Pelmora's server. Check your connection, or email ") + address +
                   QLatin1Char('.');
    }
    // This is reached only if kind holds a value outside the three kinds, which gives empty text.
    return {};
}

QString FeedbackSender::installID(platform::Defaults& defaults) {
    // A stored empty string counts as missing and is replaced with a new id.
    if (const auto stored = defaults.string(installIDKey); stored && !stored->empty()) {
        return QString::fromStdString(*stored);
    }
    // The id is a fresh UUID, upper case and without braces. It is stored before returning, so
    // every later call reads the same value.
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.set(installIDKey, made.toStdString());
    return made;
}

QString FeedbackSender::supportAddress() {
    const QString mailbox = platform::supportMailURL().path();
    // With no mailbox set, the texts read "…or email us."
    return mailbox.isEmpty() ? QStringLiteral("us") : mailbox;
}

void FeedbackSender::send(const Feedback& feedback, const FeedbackContext& facts, const FeedbackClient& client,
                          platform::Defaults& defaults, platform::Scheduler& scheduler, QObject* context,
                          Done done) {
    // The install id may be created and stored right here on the first send.
    const auto body = feedback.payload(installID(defaults), facts);
    client.post(QStringLiteral("/feedback"), body, timeout, scheduler, context,
                [done = std::move(done)](const FeedbackClient::Outcome& outcome) {
                    // Any client error is mapped to a SendError; every other outcome counts as
                    // success.
                    if (const auto* error = std::get_if<FeedbackClient::ClientError>(&outcome)) {
                        done(mapError(*error));
                    } else {
                        done(std::nullopt);
                    }
                });
}

FeedbackSender::SendError FeedbackSender::mapError(const FeedbackClient::ClientError& error) {
    if (const auto* server = std::get_if<FeedbackClient::ServerError>(&error)) {
        // Status 429 becomes tooMany and drops the server's message. Every other server status
        // becomes refused and keeps it. A client error that isn't a server error becomes
        // unreachable.
        if (server->status == 429) return {SendError::Kind::tooMany, {}};
        return {SendError::Kind::refused, server->message};
    }
    return {SendError::Kind::unreachable, {}};
}

}  // namespace pelmora
