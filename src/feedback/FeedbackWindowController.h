#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "platform/ui/WindowPlacement.h"

class QWidget;

namespace pelmora {

class EditorModel;
class FeedbackDraft;
class FeedbackView;

// The editor's shot as it stands when the feedback window is shown: the image on stage and
// a copy of its settings, nothing else.
struct EditorShotOffer {
    platform::Image source;
    BeautifySettings settings;
};

// Owns the application's one feedback window and the one draft behind it. Every way into
// feedback calls show(), which also offers the draft a fresh render of the editor's shot
// when the editor window is visible with a shot. The window is built at the first show and
// only hidden when closed; closing it after a sent message empties the draft. The window is as
// tall as the form wishes, no taller than its screen's free area leaves room for with its title
// bar; there the form scrolls above Cancel and Send. Main thread.
class FeedbackWindowController : public QObject {
    Q_OBJECT
public:
    // What the editor offers at this moment; none while its window is not on screen with a
    // shot.
    using ShotProvider = std::function<std::optional<EditorShotOffer>()>;
    // Renders an offer into attachment bytes; runs on a worker thread.
    using ShotRenderer = std::function<std::optional<QByteArray>(const EditorShotOffer&)>;

    static FeedbackWindowController& shared();

    explicit FeedbackWindowController(std::unique_ptr<FeedbackDraft> draft = nullptr, QObject* parent = nullptr);
    ~FeedbackWindowController() override;

    // Where the editor's shot comes from; without a provider no shot is offered.
    void setShotProvider(ShotProvider provider) { shotProvider_ = std::move(provider); }
    // The offer of `model` while `editorVisible` says its window is on screen.
    static ShotProvider offerOf(const EditorModel& model, std::function<bool()> editorVisible);
    // Replaces the render of the editor's shot (tests).
    void setShotRenderer(ShotRenderer renderer) { shotRenderer_ = std::move(renderer); }
    // Replaces the free area of the window's screen, in which it and its title bar must lie
    // (tests).
    void setAvailableArea(platform::AreaOf area) { availableArea_ = std::move(area); }
    // The editor's finished shot at scale 1, made into an attachment.
    static std::optional<QByteArray> renderShot(const EditorShotOffer& offer);

    // Opens the feedback window or brings it forward, with a fresh offer of the editor's shot.
    void show();

    FeedbackDraft& draft() const { return *draft_; }
    // None until the first show.
    QWidget* window() const { return window_; }
    FeedbackView* view() const { return view_; }

    // What closing the window does to the draft.
    void windowWillClose();

private:
    void buildWindow();
    QRect availableArea(const QWidget& window) const;

    std::unique_ptr<FeedbackDraft> draft_;
    QPointer<QWidget> window_;
    FeedbackView* view_ = nullptr;
    ShotProvider shotProvider_;
    ShotRenderer shotRenderer_ = &FeedbackWindowController::renderShot;
    platform::AreaOf availableArea_;
};

}  // namespace pelmora
