#include "editor/window/StageOverlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "editor/window/WindowMetrics.h"

namespace pelmora {

namespace m = metrics::window::stage;

StageOverlay::StageOverlay(EditorModel& model, std::function<void(QPointF)> onTap, QWidget* parent)
    : QWidget(parent), model_(model), onTap_(std::move(onTap)) {
    connect(&model_, &EditorModel::isEngagedChanged, this, qOverload<>(&QWidget::update));
    attachFocusTools();
}

void StageOverlay::attachFocusTools() {
    // The focus outline and the focus area's drag editing are made here with the model and
    // this layer, once they exist.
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
