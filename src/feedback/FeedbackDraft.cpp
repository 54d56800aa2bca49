/*
 * Holds the feedback window's state and turns user actions into property changes, each made
 * through assignProperty with its own change signal. A text edit copies the whole message, changes
 * one field and assigns the copy back. send moves the phase from writing to sending, and the
 * sender's callback later moves it to sent or back to writing. attach and requestEditorShot run
 * image jobs on the task runner and apply the results on this object. A ticket makes sure that
 * only the newest editor-shot request can land.
 */
#include "feedback/FeedbackDraft.h"

#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackSender.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Observation.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

using platform::assignProperty;

FeedbackDraft::Services FeedbackDraft::Services::standard() {
    return Services{&platform::TaskRunner::shared(), &platform::Scheduler::shared(),
                    &platform::Defaults::standard(), &platform::FileDialogs::shared(),
                    FeedbackClient::standard(), &FeedbackContext::current};
}

FeedbackDraft::FeedbackDraft(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

void FeedbackDraft::setFeedback(Feedback feedback) {
    assignProperty(this, feedback_, std::move(feedback), &FeedbackDraft::feedbackChanged);
}

void FeedbackDraft::edit(const std::function<void(Feedback&)>& change) {
    // The change is made on a copy and assigned as a whole, so every field edit reaches
    // feedbackChanged through the one setter.
    Feedback changed = feedback_;
    change(changed);
    setFeedback(std::move(changed));
}

void FeedbackDraft::setKind(Feedback::Kind kind) {
    edit([kind](Feedback& f) { f.kind = kind; });
}

void FeedbackDraft::setSubject(const QString& subject) {
    edit([&subject](Feedback& f) { f.subject = subject; });
}

void FeedbackDraft::setMessage(const QString& message) {
    edit([&message](Feedback& f) { f.message = message; });
}

void FeedbackDraft::setReplyEmail(const QString& replyEmail) {
    edit([&replyEmail](Feedback& f) { f.replyEmail = replyEmail; });
}

void FeedbackDraft::setScreenshot(std::optional<QByteArray> screenshot) {
    edit([&screenshot](Feedback& f) { f.screenshot = std::move(screenshot); });
}

void FeedbackDraft::setErrorMessage(std::optional<QString> message) {
    assignProperty(this, errorMessage_, std::move(message), &FeedbackDraft::errorMessageChanged);
}

void FeedbackDraft::setPhase(Phase phase) { assignProperty(this, phase_, phase, &FeedbackDraft::phaseChanged); }

void FeedbackDraft::setPreparingScreenshot(bool preparing) {
    assignProperty(this, isPreparingScreenshot_, preparing, &FeedbackDraft::isPreparingScreenshotChanged);
}

void FeedbackDraft::setEditorShot(std::optional<QByteArray> shot) {
    assignProperty(this, editorShot_, std::move(shot), &FeedbackDraft::editorShotChanged);
}

void FeedbackDraft::setRenderingEditorShot(bool rendering) {
    assignProperty(this, isRenderingEditorShot_, rendering, &FeedbackDraft::isRenderingEditorShotChanged);
}

void FeedbackDraft::send() {
    // Ignored while an upload runs or after one succeeded, so a second press cannot start a second
    // upload; when the message is not ready, nothing happens either.
    if (!feedback_.isReadyToSend() || phase_ != Phase::writing) return;
    if (!canSend()) {
        // A build without a server says so instead of failing in silence.
        setErrorMessage(notSetUpText);
        return;
    }
    setPhase(Phase::sending);
    setErrorMessage(std::nullopt);
    // A copy, so edits made while sending do not change what goes out.
    const Feedback message = feedback_;
    // A test can supply its own facts; with no function given, the running system is read.
    const FeedbackContext facts = services_.context ? services_.context() : FeedbackContext::current();
    FeedbackSender::send(message, facts, services_.client, *services_.defaults, *services_.scheduler, this,
                         [this](std::optional<FeedbackSender::SendError> error) {
                             if (!error) {
                                 setPhase(Phase::sent);
                                 return;
                             }
                             // A failure returns to writing with the message kept and the error
                             // shown, so the user can try again.
                             setPhase(Phase::writing);
                             setErrorMessage(error->text());
                         });
}

void FeedbackDraft::reset() {
    setFeedback(Feedback{});
    setPhase(Phase::writing);
    setErrorMessage(std::nullopt);
}

void FeedbackDraft::attach(const QString& failureText, Job job) {
    // The flag is raised and any earlier error cleared before the job starts; the handler lowers
    // the flag on both outcomes.
    setPreparingScreenshot(true);
    setErrorMessage(std::nullopt);
    platform::runInBackground(*services_.runner, platform::TaskPriority::userInitiated, this, std::move(job),
                              [this, failureText](platform::TaskResult<std::optional<QByteArray>> result) {
                                  setPreparingScreenshot(false);
                                  // A failed job and a job that returns no bytes both show
                                  // failureText, and the previous screenshot stays in place.
                                  if (result.succeeded() && result.value()) {
                                      setScreenshot(std::move(result.value()));
                                  } else {
                                      setErrorMessage(failureText);
                                  }
                              });
}

void FeedbackDraft::chooseFile() {
    const auto file = services_.dialogs->openImage({"Choose a screenshot to send with your feedback", "Attach",
                                                    platform::rememberedDialogFolder(*services_.defaults, folderKey)});
    // A cancelled dialog or an empty path does nothing, and the folder is remembered only for a
    // real choice.
    if (!file || file->empty()) return;
    platform::rememberDialogFolder(*services_.defaults, folderKey, *file);
    attachFile(*file);
}

void FeedbackDraft::attachFile(const std::filesystem::path& file) {
    attach(unreadableFileText, [file] { return FeedbackAttachment::fromFile(file); });
}

void FeedbackDraft::requestEditorShot(Job renderer) {
    // Each request takes the next ticket. If requests 1 and 2 are made quickly and job 1 finishes
    // after request 2 started, job 1's result is dropped because the counter now reads 2.
    const std::int64_t ticket = editorShotRequest_ + 1;
    assignProperty(this, editorShotRequest_, ticket, &FeedbackDraft::editorShotRequestChanged);
    setEditorShot(std::nullopt);
    // Without a renderer the shot is only cleared and nothing is marked as rendering.
    setRenderingEditorShot(bool(renderer));
    if (!renderer) return;
    platform::runInBackground(*services_.runner, platform::TaskPriority::userInitiated, this, std::move(renderer),
                              [this, ticket](platform::TaskResult<std::optional<QByteArray>> result) {
                                  if (editorShotRequest_ != ticket) return;
                                  // A failed render leaves no shot rather than an older one, and
                                  // only the current ticket lowers the rendering flag.
                                  setEditorShot(result.succeeded() ? std::move(result.value()) : std::nullopt);
                                  setRenderingEditorShot(false);
                              });
}

void FeedbackDraft::attachEditorShot() {
    if (!editorShot_) return;
    setErrorMessage(std::nullopt);
    // The shot is copied into the message and editorShot_ is kept, so it can be attached again
    // after being replaced.
    setScreenshot(editorShot_);
}

}  // namespace pelmora
