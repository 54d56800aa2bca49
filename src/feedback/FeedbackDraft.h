#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include <QObject>

#include "feedback/Feedback.h"
#include "feedback/FeedbackClient.h"
#include "feedback/FeedbackContext.h"

namespace pelmora {

namespace platform {
class Defaults;
class FileDialogs;
class Scheduler;
class TaskRunner;
}  // namespace platform

// The state behind the feedback window: the message, where its sending stands, the last
// error to show, and the two kinds of attachment work (an image file being prepared, the
// editor's shot being rendered). Each property signals only a real change. Main thread;
// the slow work runs in background jobs and the upload in the network stack, and their
// results are applied back here.
class FeedbackDraft : public QObject {
    Q_OBJECT
public:
    enum class Phase { writing, sending, sent };
    using Job = std::function<std::optional<QByteArray>()>;

    // What the draft talks to; the application's shared services unless a test says else.
    struct Services {
        platform::TaskRunner* runner = nullptr;
        platform::Scheduler* scheduler = nullptr;
        platform::Defaults* defaults = nullptr;
        platform::FileDialogs* dialogs = nullptr;
        FeedbackClient client;
        std::function<FeedbackContext()> context;

        static Services standard();
    };

    // Where the screenshot chooser was last used, kept in the standard store.
    static constexpr const char* folderKey = "feedbackScreenshotFolder";
    static inline const QString unreadableFileText = QStringLiteral("That file couldn't be read as an image.");
    static inline const QString notSetUpText =
        QStringLiteral("Sending feedback isn't set up in this build of Pelmora.");

    explicit FeedbackDraft(Services services = Services::standard(), QObject* parent = nullptr);

    const Feedback& feedback() const { return feedback_; }
    Phase phase() const { return phase_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isPreparingScreenshot() const { return isPreparingScreenshot_; }
    const std::optional<QByteArray>& editorShot() const { return editorShot_; }
    bool isRenderingEditorShot() const { return isRenderingEditorShot_; }
    std::int64_t editorShotRequest() const { return editorShotRequest_; }
    // True when this build has a server to send to.
    bool canSend() const { return services_.client.isConfigured(); }

    // What the form and the well write.
    void setFeedback(Feedback feedback);
    void setKind(Feedback::Kind kind);
    void setSubject(const QString& subject);
    void setMessage(const QString& message);
    void setReplyEmail(const QString& replyEmail);
    void setScreenshot(std::optional<QByteArray> screenshot);
    void setErrorMessage(std::optional<QString> message);

    // Starts the upload when the send rule holds and nothing is being sent.
    void send();
    // Back to an empty message in `writing`; the editor-shot fields stay.
    void reset();
    // Runs `job` in the background; its bytes become the screenshot, none shows `failureText`.
    void attach(const QString& failureText, Job job);
    // Lets the user pick an image file and attaches it.
    void chooseFile();
    // Attaches the image file at `file` (a drop).
    void attachFile(const std::filesystem::path& file);
    // Forgets the editor shot and, with a renderer, renders a new one; the latest request wins.
    void requestEditorShot(Job renderer);
    // Attaches a copy of the rendered editor shot, if there is one.
    void attachEditorShot();

signals:
    void feedbackChanged();
    void phaseChanged();
    void errorMessageChanged();
    void isPreparingScreenshotChanged();
    void editorShotChanged();
    void isRenderingEditorShotChanged();
    void editorShotRequestChanged();

private:
    // One field of the message changed, the rest kept.
    void edit(const std::function<void(Feedback&)>& change);
    void setPhase(Phase phase);
    void setPreparingScreenshot(bool preparing);
    void setEditorShot(std::optional<QByteArray> shot);
    void setRenderingEditorShot(bool rendering);

    Services services_;
    Feedback feedback_;
    Phase phase_ = Phase::writing;
    std::optional<QString> errorMessage_;
    bool isPreparingScreenshot_ = false;
    std::optional<QByteArray> editorShot_;
    bool isRenderingEditorShot_ = false;
    std::int64_t editorShotRequest_ = 0;
};

}  // namespace pelmora
