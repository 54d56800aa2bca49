#include "feedback/FeedbackWindowController.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "editor/model/EditorModel.h"
#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackMetrics.h"
#include "feedback/FeedbackView.h"
#include "platform/ui/WindowForward.h"
#include "platform/ui/WindowPlacement.h"

namespace pelmora {

namespace m = metrics::feedback::window;

namespace {

// The feedback window: closing hides it and tells the controller first. It is as tall as its
// content wishes, no taller than its screen's free area leaves room for with the title bar;
// there the form scrolls above its footer.
class FeedbackWindow : public QWidget {
public:
    FeedbackWindow(std::function<void()> willClose, platform::AreaOf areaOf)
        : QWidget(nullptr, Qt::Window), willClose_(std::move(willClose)), areaOf_(std::move(areaOf)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("Send Feedback"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    }

    void setContent(QWidget* content) { content_ = content; }

    void fitInto(const QRect& available) {
        if (!content_) return;
        const int wish = content_->hasHeightForWidth() ? content_->heightForWidth(m::width)
                                                       : content_->sizeHint().height();
        platform::fitInside(this, QSize(m::width, wish), available);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        willClose_();
        event->accept();
    }

    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        // The content's height changed: a notice came or went, or the sent screen took over.
        if (event->type() == QEvent::LayoutRequest) fitInto(areaOf_(*this));
        return handled;
    }

private:
    std::function<void()> willClose_;
    platform::AreaOf areaOf_;
    QPointer<QWidget> content_;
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
    platform::bringForward(*window_);
}

void FeedbackWindowController::buildWindow() {
    auto* window = new FeedbackWindow([this] { windowWillClose(); },
                                      [this](const QWidget& shown) { return availableArea(shown); });
    view_ = new FeedbackView(*draft_, window);
    view_->setCloseWindow([window] { window->close(); });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's size is the content's wish, held to the screen by the window.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view_);
    window->setContent(view_);
    window->resize(m::width, m::height);
    // Centred once, on the screen the user works on; a window the user moved reopens where it
    // was left.
    if (QScreen* screen = platform::screenForNewWindow()) window->setScreen(screen);
    const QRect available = availableArea(*window);
    window->fitInto(available);
    window->move(platform::centredFramePosition(window->size(), available, platform::frameAllowance(window)));
    window_ = window;
}

QRect FeedbackWindowController::availableArea(const QWidget& window) const {
    return availableArea_ ? availableArea_(window) : platform::availableArea(window);
}

void FeedbackWindowController::windowWillClose() {
    if (draft_->phase() == FeedbackDraft::Phase::sent) draft_->reset();
}

}  // namespace pelmora
