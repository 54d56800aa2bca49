/*
 * Lays out and drives the editor's picture area. The image on show is fitted into the inset
 * content rectangle, and three stacked children (backdrop, scaled picture, click overlay) all get
 * that same whole-pixel frame, or are hidden while the drop prompt is centred instead. Model
 * signals about the preview, original, compare state and source rerun the layout; background and
 * rendering signals rerun it only when the prompt's visibility would flip. Each layout also
 * reports the content size in device pixels to the model, skipping repeats. Left presses on the
 * stage become background clicks, or a system window move once dragged far enough.
 */
#include "editor/window/EditorStage.h"

#include <cmath>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include "editor/model/EditorModel.h"
#include "editor/window/DropPrompt.h"
#include "editor/window/StageOverlay.h"
#include "editor/window/TransparentBackdrop.h"
#include "editor/window/WindowMetrics.h"

namespace pelmora {

namespace m = metrics::window::stage;
using platform::Image;

namespace {

// The shown image stretched into the whole widget; its owner keeps the aspect. The scaled
// picture is kept until the image, the size or the display scale changes, so repaints of
// the stage don't resample a large shot again.
class StagePicture : public QWidget {
public:
    // Clicks fall through to the stage beneath; this layer only draws.
    explicit StagePicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // Each call clears the cache, so the next paint resamples even when the same image is set
    // again.
    void setImage(std::optional<Image> image) {
        image_ = std::move(image);
        cached_ = QPixmap();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!image_ || width() <= 0 || height() <= 0) return;
        const double scale = devicePixelRatioF();
        const QSize pixels(int(std::lround(width() * scale)), int(std::lround(height() * scale)));
        // Rebuilt when cleared or when the device-pixel size no longer matches: a 400×300 widget
        // at scale 2 wants an 800×600 pixmap.
        if (cached_.isNull() || cached_.size() != pixels) {
            cached_ = EditorStage::picture(*image_, pixels);
            // With the ratio set, drawing at the origin covers the widget's logical size rather
            // than its device-pixel count.
            cached_.setDevicePixelRatio(scale);
        }
        QPainter p(this);
        p.drawPixmap(QPointF(0, 0), cached_);
    }

private:
    std::optional<Image> image_;
    QPixmap cached_;
};

// Largest rectangle of the image's aspect, centred in the area: a 2000×1000 image in a 600×600
// area gives 600×300 starting 150 down. Empty for an empty image or area.
QRectF fitted(QSizeF image, const QRectF& area) {
    if (image.isEmpty() || area.isEmpty()) return {};
    const QSizeF size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

EditorStage::EditorStage(EditorModel& model, StageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    // The prompt's two buttons: opening goes straight to the model, pasting through the paste
    // hook.
    prompt_ = new DropPrompt([this] { model_.open(); }, [this] { pasteFromClipboard(); }, this);
    backdrop_ = new TransparentBackdrop(model_, this);
    picture_ = new StagePicture(this);
    overlay_ = new StageOverlay(model_, [this](QPointF) { clickToTilt(); }, this);

    // Each of these can change which image shows or the bottom inset, so each relays out in full.
    for (auto signal : {&EditorModel::previewChanged, &EditorModel::originalChanged,
                        &EditorModel::showsOriginalChanged, &EditorModel::sourceChanged}) {
        connect(&model_, signal, this, [this] { layoutParts(); });
    }
    // The books change with every copy and output too: only a change of the prompt lays out.
    for (auto signal : {&EditorModel::backgroundChanged, &EditorModel::isRenderingChanged}) {
        connect(&model_, signal, this, [this] {
            // Relays out only when the prompt's present visibility disagrees with what
            // showsDropPrompt now asks for.
            if (prompt_->isHidden() == showsDropPrompt()) layoutParts();
        });
    }
    layoutParts();
}

bool EditorStage::isArrivalPending() const {
    // Being read and prepared, or on the stage with its first picture still being drawn.
    return model_.background().preparing > 0 || (model_.source() && !model_.preview() && model_.isRendering());
}

bool EditorStage::showsDropPrompt() const { return !shownImage() && !isArrivalPending(); }

// Depends only on whether a source is loaded; sourceChanged relays out when that changes.
double EditorStage::bottomInset() const { return model_.source() ? m::bottomInsetWithShot : m::bottomInset; }

QRectF EditorStage::contentRect() const {
    const QRectF inner = QRectF(rect()).adjusted(m::sideInset, m::topInset, -m::sideInset, -bottomInset());
    // A stage smaller than its insets gives a zero-sized rectangle at the inner top-left instead
    // of a negative one.
    return inner.isValid() ? inner : QRectF(inner.topLeft(), QSizeF(0, 0));
}

std::optional<Image> EditorStage::shownImage() const {
    if (!model_.preview()) return std::nullopt;
    // Comparing without an original still shows the preview.
    if (model_.showsOriginal() && model_.original()) return model_.original();
    return model_.preview();
}

double EditorStage::displayScale() const { return devicePixelRatioF(); }

platform::Size EditorStage::devicePixels(QSizeF points, double scale) {
    return {points.width() * scale, points.height() * scale};
}

QPixmap EditorStage::picture(const Image& image, QSize pixels) {
    const QImage& whole = image.qImage();
    // An image already at the wanted size is converted without resampling.
    if (whole.size() == pixels) return QPixmap::fromImage(whole, Qt::NoFormatConversion);
    return QPixmap::fromImage(whole.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                              Qt::NoFormatConversion);
}

void EditorStage::layoutParts() {
    const QRectF area = contentRect();
    const auto image = shownImage();
    // Empty when nothing is shown, which the layers below then take as their frame.
    pictureRect_ = image ? fitted(QSizeF(image->width(), image->height()), area) : QRectF();

    const bool prompts = showsDropPrompt();
    prompt_->setVisible(prompts);
    if (prompts) {
        const QSize hint = prompt_->sizeHint();
        // Centred on the content area; toAlignedRect rounds outward to whole pixels.
        prompt_->setGeometry(QRectF(area.center() - QPointF(hint.width() / 2.0, hint.height() / 2.0), hint)
                                 .toAlignedRect());
    }
    // Whole pixels: the three layers must cover one another exactly.
    const QRect frame = pictureRect_.toRect();
    // Backdrop, picture, overlay, back to front by creation order; all hidden when no image is
    // shown.
    for (QWidget* layer : {static_cast<QWidget*>(backdrop_), picture_, static_cast<QWidget*>(overlay_)}) {
        layer->setVisible(bool(image));
        layer->setGeometry(frame);
    }
    // The cast holds because the constructor created picture_ as a StagePicture.
    static_cast<StagePicture*>(picture_)->setImage(image);
    reportSize();
}

void EditorStage::reportSize() {
    const QSizeF size = contentRect().size();
    const double scale = displayScale();
    // Same size and scale as the last report: the model is not told again, so repeated layouts
    // stay quiet.
    if (reported_ && reported_->first == size && reported_->second == scale) return;
    reported_ = {size, scale};
    // A 600×400 content area at scale 2 is reported as 1200×800.
    model_.stageSizeChanged(devicePixels(size, scale));
}

bool EditorStage::event(QEvent* event) {
    // A move to a screen of another scale changes the device pixels of the same area.
    if (event->type() == QEvent::ScreenChangeInternal) reportSize();
    return QWidget::event(event);
}

void EditorStage::resizeEvent(QResizeEvent*) { layoutParts(); }

void EditorStage::backgroundClicked() {
    if (model_.isEngaged()) {
        if (hooks_.disengage) {
            // The hook is preferred since it also restores the cursor; without it only the model
            // ends the tilt.
            hooks_.disengage(true);
        } else {
            model_.disengageTilt(true);
        }
        return;
    }
    model_.selectTool(std::nullopt);
}

void EditorStage::clickToTilt() {
    const auto tool = model_.tool();
    // Clicks on the picture do nothing while another tool is chosen.
    if (tool && *tool != EditorTool::angle) return;
    if (tool && model_.isEngaged()) {
        if (hooks_.disengage) {
            hooks_.disengage(true);
        } else {
            model_.disengageTilt(true);
        }
        return;
    }
    // Order matters: the angle tool is chosen, the cursor locked, then the tilt engaged.
    if (!tool) model_.selectTool(EditorTool::angle);
    if (hooks_.lockCursor) hooks_.lockCursor();
    model_.engageTilt();
}

void EditorStage::pasteFromClipboard() {
    if (hooks_.paste) hooks_.paste();
}

void EditorStage::mousePressEvent(QMouseEvent* event) {
    // Only a left press starts a possible click or drag; other buttons leave the state alone.
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position();
}

void EditorStage::mouseMoveEvent(QMouseEvent* event) {
    // Without a recorded press, a held left button, or permission to move, the drag is ignored.
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton) || !movableByBackground_) return;
    if ((event->position() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // A drag of the background moves the window; it is no longer a click.
    pressedAt_.reset();
    if (QWindow* window = this->window()->windowHandle()) window->startSystemMove();
}

void EditorStage::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts as a click only if its press survived, not turned into a window move or
    // cancelled by a double-click.
    const bool clicked = pressedAt_ && event->button() == Qt::LeftButton;
    pressedAt_.reset();
    if (clicked) backgroundClicked();
}

void EditorStage::mouseDoubleClickEvent(QMouseEvent*) {
    // Only single clicks count.
    pressedAt_.reset();
}

}  // namespace pelmora
