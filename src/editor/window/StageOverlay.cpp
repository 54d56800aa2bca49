#include "editor/window/StageOverlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "editor/panels/FocusEditing.h"
#include "editor/panels/FocusOutline.h"
#include "editor/window/WindowMetrics.h"

namespace pelmora {

namespace m = metrics::window::stage;

StageOverlay::StageOverlay(EditorModel& model, std::function<void(QPointF)> onTap, QWidget* parent)
    : QWidget(parent), model_(model), onTap_(std::move(onTap)) {
    connect(&model_, &EditorModel::isEngagedChanged, this, qOverload<>(&QWidget::update));
    attachFocusTools();
}

void StageOverlay::attachFocusTools() {
    // The drags take presses only while the focus tool is chosen, before this layer's own
    // click handling sees them; the outline shows only with that tool.
    new FocusEditing(model_, this);
    auto* outline = new FocusOutline(model_, this);
    const auto showOutline = [this, outline] { outline->setVisible(model_.tool() == EditorTool::focus); };
    connect(&model_, &EditorModel::toolChanged, outline, showOutline);
    showOutline();
}

void StageOverlay::paintEvent(QPaintEvent*) {
    if (!model_.isEngaged()) return;
    QPainter p(this);
    drawEngagedBorder(p);
}

void StageOverlay::drawEngagedBorder(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(1, 1, 1, m::engagedBorderOpacity), m::engagedBorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double half = m::engagedBorderWidth / 2;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void StageOverlay::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void StageOverlay::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tapped && onTap_) onTap_(event->position());
}

void StageOverlay::mouseDoubleClickEvent(QMouseEvent*) {
    // The second click of a double click is not another single click.
    pressed_ = false;
}

}  // namespace pelmora
