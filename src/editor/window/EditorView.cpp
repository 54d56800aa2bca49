#include "editor/window/EditorView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "editor/window/ShortcutsOverlay.h"
#include "editor/window/WindowMetrics.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::window;
using platform::Motion;
using platform::Timing;
using platform::ViewPalette;

namespace {

// The first dropped item's file, when it is a local file.
std::optional<std::filesystem::path> firstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    return std::filesystem::path(urls.first().toLocalFile().toStdString());
}

// Fades `widget` between two opacities; the effect is taken off again once it is opaque, so
// a still view draws without it.
QVariantAnimation* fade(QWidget* widget, double from, double to, double seconds, std::function<void()> done = {}) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto finish = [widget, to, done = std::move(done)] {
        if (to >= 1) widget->setGraphicsEffect(nullptr);
        if (done) done();
    };
    auto* animation = Motion::animate(widget, from, to, Timing::easeOut(seconds), [effect](const QVariant& value) {
        effect->setOpacity(value.toDouble());
    });
    if (!animation) {
        finish();
        return nullptr;
    }
    QObject::connect(animation, &QVariantAnimation::finished, widget, finish);
    return animation;
}

}  // namespace

EditorView::EditorView(EditorModel& model, const BarColumnFactory& makeBar, StageHooks hooks,
                       platform::TaskRunner& runner, QWidget* parent)
    : QWidget(parent), model_(model), runner_(runner) {
    // No minimum of its own: the window holds it, shrunk where the screen is smaller.
    setAcceptDrops(true);
    stage_ = new EditorStage(model_, std::move(hooks), this);
    bar_ = makeBar ? makeBar(model_, this) : nullptr;
    if (bar_) bar_->setParent(this);
    hadShot_ = bool(model_.source());

    connect(&model_, &EditorModel::sourceChanged, this, &EditorView::shotPresenceChanged);
    connect(&model_, &EditorModel::guidanceChanged, this, &EditorView::showsShortcutsChanged);
    connect(&platform::ViewPaletteWatcher::shared(), &platform::ViewPaletteWatcher::paletteChanged, this,
            qOverload<>(&QWidget::update));
    showsShortcutsChanged();
}

QColor EditorView::stageColor(const ViewPalette& palette) {
    if (palette.isDark) return palette.windowBackground.darker(m::darkStageDarkening);
    return QColor::fromRgbF(m::lightStageLevel, m::lightStageLevel, m::lightStageLevel);
}

void EditorView::setTitlebarAccessory(QWidget* accessory) {
    accessory_ = accessory;
    accessory_->setParent(this);
    accessory_->show();
    layoutParts();
}

void EditorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), stageColor(ViewPalette::from(palette())));
}

void EditorView::resizeEvent(QResizeEvent*) { layoutParts(); }

void EditorView::layoutParts() {
    stage_->setGeometry(rect());
    if (bar_) {
        // The column lies over the whole stage and lets the pointer through outside what it shows.
        bar_->setGeometry(rect());
        bar_->raise();
    }
    if (accessory_) {
        const QSize size = accessory_->sizeHint();
        accessory_->setGeometry(width() - size.width(), 0, size.width(), size.height());
        accessory_->raise();
    }
    if (overlay_) {
        overlay_->setGeometry(rect());
        overlay_->raise();
    }
}

void EditorView::showEvent(QShowEvent*) {
    // A shot already on the stage gets a fresh preview at the size it is now shown at.
    model_.scheduleRender(false, false);
}

void EditorView::shotPresenceChanged() {
    const bool hasShot = bool(model_.source());
    if (hasShot == hadShot_) return;
    hadShot_ = hasShot;
    fadeStageIn();
}

void EditorView::fadeStageIn() {
    if (stageFade_) stageFade_->stop();
    stageFade_ = fade(stage_, 0.0, 1.0, m::shotFadeSeconds);
}

void EditorView::showsShortcutsChanged() {
    const bool shows = model_.guidance().showsShortcuts;
    if (shows == overlayShown_) return;
    overlayShown_ = shows;
    if (overlayFade_) overlayFade_->stop();
    if (shows) {
        if (!overlay_) {
            overlay_ = new ShortcutsOverlay(
                [this] {
                    auto guidance = model_.guidance();
                    guidance.showsShortcuts = false;
                    model_.setGuidance(guidance);
                },
                this);
        }
        overlay_->show();
        layoutParts();
        overlayFade_ = fade(overlay_, 0.0, 1.0, m::overlayFadeSeconds);
        return;
    }
    if (!overlay_) return;
    ShortcutsOverlay* leaving = overlay_;
    overlayFade_ = fade(leaving, 1.0, 0.0, m::overlayFadeSeconds, [this, leaving] {
        // An overlay asked for again while it faded stays.
        if (overlayShown_ || overlay_ != leaving) return;
        overlay_ = nullptr;
        leaving->deleteLater();
    });
}

void EditorView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void EditorView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void EditorView::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const auto file = firstDroppedFile(event->mimeData());
    if (!file) return;
    // The question may open a dialog: never from inside the drop. The model outlives this
    // view, so the task is bound to the model.
    EditorModel* model = &model_;
    runner_.onMain(model, [model, file = *file] {
        if (!model->confirmDiscard(EditorModel::dropReason)) return;
        model->loadImage(ScreenshotImage::Pasted::file(file));
    });
}

}  // namespace pelmora
