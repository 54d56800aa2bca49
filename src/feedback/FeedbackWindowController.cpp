#include "feedback/FeedbackWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "editor/model/EditorModel.h"
#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackMetrics.h"
#include "feedback/FeedbackView.h"
#include "platform/ui/WindowPlacement.h"

namespace pelmora {

namespace m = metrics::feedback::window;

namespace {

// The feedback window: closing hides it and tells the controller first.
class FeedbackWindow : public QWidget {
public:
    FeedbackWindow(std::function<void()> willClose) : QWidget(nullptr, Qt::Window), willClose_(std::move(willClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("Send Feedback"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        willClose_();
        event->accept();
    }

private:
    std::function<void()> willClose_;
};

}  // namespace

FeedbackWindowController& FeedbackWindowController::shared() {
    // Kept for the whole run: never destroyed, so its window outlives every caller.
    static auto* controller = new FeedbackWindowController;
    return *controller;
}

FeedbackWindowController::FeedbackWindowController(std::unique_ptr<FeedbackDraft> draft, QObject* parent)
    : QObject(parent), draft_(draft ? std::move(draft) : std::make_unique<FeedbackDraft>()) {}

FeedbackWindowController::~FeedbackWindowController() {
    delete window_.data();
}

FeedbackWindowController::ShotProvider FeedbackWindowController::offerOf(const EditorModel& model,
                                                                         std::function<bool()> editorVisible) {
    return [&model, editorVisible = std::move(editorVisible)]() -> std::optional<EditorShotOffer> {
        if (!editorVisible || !editorVisible() || !model.source()) return std::nullopt;
        return EditorShotOffer{*model.source(), model.settings()};
    };
}

std::optional<QByteArray> FeedbackWindowController::renderShot(const EditorShotOffer& offer) {
    const auto png = EditorModel::renderFeedbackShot(offer.source, offer.settings);
    if (!png) return std::nullopt;
    return FeedbackAttachment::fromData(*png);
}

void FeedbackWindowController::show() {
    // The renderer holds its own image and settings, never the model, so it may run on a
    // worker while the editor goes on.
    FeedbackDraft::Job renderer;
    if (shotProvider_) {
        if (auto offer = shotProvider_()) {
            renderer = [render = shotRenderer_, offer = std::move(*offer)] { return render(offer); };
        }
    }
    draft_->requestEditorShot(std::move(renderer));

    if (!window_) buildWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void FeedbackWindowController::buildWindow() {
    auto* window = new FeedbackWindow([this] { windowWillClose(); });
    view_ = new FeedbackView(*draft_, window);
    view_->setCloseWindow([window] { window->close(); });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view_);
    window->resize(m::width, m::height);
    window->adjustSize();
    // Centred once, on the screen the user works on; a window the user moved reopens where it
    // was left.
    platform::placeCentred(window, window->size(), platform::screenForNewWindow());
    window_ = window;
}

void FeedbackWindowController::windowWillClose() {
    if (draft_->phase() == FeedbackDraft::Phase::sent) draft_->reset();
}

}  // namespace pelmora
