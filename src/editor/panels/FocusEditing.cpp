/*
 * Turns pointer events on the stage layer into edits of the focus area. While the focus tool is
 * active, eventFilter routes left-button presses, moves and releases to dragChanged and dragEnded,
 * and routes button-less moves to updateCursor. On the first dragChanged of a press, holdAt
 * decides from the start point whether the press moves or reshapes the area; if it grabs nothing,
 * it draws from there. Only after dragThreshold does a gesture begin. From then on each move
 * applies the hold live, the release applies it for the last time, and finishDrag closes the
 * gesture. pressedAt_, hold_ and moved_ carry the state of one press between these calls.
 */
#include "editor/panels/FocusEditing.h"

#include <cmath>

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "editor/model/EditorModel.h"
#include "render/RenderLayout.h"

namespace pelmora {

using platform::Point;

namespace {

Point point(QPointF p) { return {p.x(), p.y()}; }

// This lets std::visit take one lambda for each alternative of Hold.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

FocusEditing::FocusEditing(EditorModel& model, QWidget* layer) : QObject(layer), model_(model), layer_(layer) {
    // Tracking is turned on so moves without a button arrive too, which the hover cursor needs.
    layer->setMouseTracking(true);
    layer->installEventFilter(this);
    connect(&model_, &EditorModel::toolChanged, this, [this] {
        // The cursor this made belongs to the focus tool alone.
        if (isActive() || !setsCursor_ || !layer_) return;
        layer_->unsetCursor();
        setsCursor_ = false;
    });
}

bool FocusEditing::isActive() const { return model_.tool() == EditorTool::focus; }

platform::Size FocusEditing::stageSize() const {
    if (!layer_) return {};
    return {double(layer_->width()), double(layer_->height())};
}

std::optional<FocusEditing::Hold> FocusEditing::holdAt(QPointF p, const RenderLayout& layout) const {
    const FocusSettings& focus = model_.settings().focus;
    // `!(strength > 0)` also catches negative values and NaN; with no hold, a press draws.
    if (!(focus.strength > 0)) return std::nullopt;
    const platform::Size stage = stageSize();
    // A point that does not map onto the shot grabs nothing.
    const auto q = layout.shotPoint(point(p), stage);
    if (!q) return std::nullopt;

    const double screenWidth = layout.screenRect.width();
    const double screenHeight = layout.screenRect.height();
    double toleranceX = 0;
    double toleranceY = 0;
    // With any zero size the tolerances stay 0, which avoids dividing by zero.
    if (stage.width > 0 && stage.height > 0 && screenWidth > 0 && screenHeight > 0) {
        // The layer tolerance is turned into screen fractions. Example: with a stage 1000 wide, a
        // canvas 2000 wide and a screen 800 wide, 9 points become 18 canvas units, and toleranceX
        // is 18/800 = 0.0225.
        toleranceX = grabTolerance * layout.canvasSize.width / (stage.width * screenWidth);
        toleranceY = grabTolerance * layout.canvasSize.height / (stage.height * screenHeight);
    }
    // No result means nothing is grabbed. An empty set means the point is inside the area with no
    // edge near, which is a move.
    const auto edges = focus.edges(*q, toleranceX, toleranceY);
    if (!edges) return std::nullopt;
    if (!edges->isEmpty()) return Reshape{*edges};
    // The press point and the centre at that moment are kept, so the move can add the pointer's
    // offset to that centre later.
    return Move{*q, {focus.x, focus.y}};
}

Qt::CursorShape FocusEditing::cursorAt(QPointF p) const {
    const auto layout = model_.currentLayout();
    // With no layout, the cursor shows a draw.
    if (!layout) return Qt::CrossCursor;
    const auto hold = holdAt(p, *layout);
    if (!hold) return Qt::CrossCursor;
    if (std::holds_alternative<Move>(*hold)) return Qt::OpenHandCursor;
    if (!std::holds_alternative<Reshape>(*hold)) return Qt::CrossCursor;
    using E = FocusSettings::Edges;
    const E edges = std::get<Reshape>(*hold).edges;
    const bool horizontal = !(edges & (E::left | E::right)).isEmpty();
    const bool vertical = !(edges & (E::top | E::bottom)).isEmpty();
    if (horizontal && vertical) {
        // Top-left and bottom-right share one diagonal, top-right and bottom-left the other.
        const bool falling = edges.contains(E::left) == edges.contains(E::top);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    // When only one axis is involved, the cursor is a plain horizontal or vertical resize.
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

void FocusEditing::updateCursor(std::optional<QPointF> p) {
    if (!isActive()) return;
    // No point means the pointer has left the layer, so the cursor becomes the plain arrow.
    setCursor(p ? cursorAt(*p) : Qt::ArrowCursor);
}

void FocusEditing::setCursor(Qt::CursorShape shape) {
    if (!layer_) return;
    // The flag is set before the early return, so a cursor that already matches is still undone
    // when the tool changes.
    setsCursor_ = true;
    // WA_SetCursor is set only when the layer has its own cursor; otherwise cursor() reports an
    // inherited one, which must not count as a match.
    if (layer_->testAttribute(Qt::WA_SetCursor) && layer_->cursor().shape() == shape) return;
    layer_->setCursor(shape);
}

void FocusEditing::dragChanged(QPointF location, QPointF start) {
    const auto layout = model_.currentLayout();
    if (!layout) return;
    const auto q = layout->shotPoint(point(location), stageSize());
    if (!q) return;
    // The hold is chosen once per press, on its first call, when the event filter passes the start
    // point as the location.
    if (!hold_) {
        hold_ = holdAt(start, *layout);
        if (!hold_) hold_ = Draw{*q};
        moved_ = false;
    }
    const QPointF translation = location - start;
    // Small jitter below the threshold changes nothing. beginGesture is called once, when the
    // threshold is first crossed.
    if (!moved_ && std::hypot(translation.x(), translation.y()) >= dragThreshold) {
        moved_ = true;
        model_.beginGesture();
    }
    // Live edits during the drag; the release applies the final, non-live one.
    if (moved_ && hold_) apply(*hold_, *q, true);
}

void FocusEditing::dragEnded(QPointF location) {
    const auto layout = model_.currentLayout();
    // Without a layout the point is empty, but the drag is still finished.
    const auto q = layout ? layout->shotPoint(point(location), stageSize()) : std::nullopt;
    if (q && hold_) {
        if (moved_) {
            apply(*hold_, *q, false);
        } else if (std::holds_alternative<Draw>(*hold_)) {
            // A click in empty space centres the area there.
            model_.setFocusArea(q->x, q->y, false);
        }
    }
    // finishDrag runs whatever the outcome, so the next press starts with no hold.
    finishDrag();
}

void FocusEditing::finishDrag() {
    hold_.reset();
    // endGesture is called only when beginGesture was, so the two stay paired.
    if (moved_) model_.endGesture();
}

void FocusEditing::apply(const Hold& hold, Point q, bool live) {
    // The settings are read again at each step, so spanning and reshaped start from the current
    // area.
    const FocusSettings focus = model_.settings().focus;
    std::visit(Overloaded{
                   [&](const Draw& d) { model_.setFocus(focus.spanning(d.from, q), live); },
                   [&](const Move& m) {
                       // New centre = pointer + (old centre − press point). Example: a press at x
                       // 0.4 with the centre at 0.5 and the pointer now at 0.6 gives 0.7.
                       model_.setFocusArea(q.x + m.center.x - m.from.x, q.y + m.center.y - m.from.y, live);
                   },
                   [&](const Reshape& r) { model_.setFocus(focus.reshaped(r.edges, q), live); },
               },
               hold);
}

bool FocusEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != layer_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double click counts as a press, so a quick second click still starts a drag.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!isActive() || mouse->button() != Qt::LeftButton) return false;
        pressedAt_ = mouse->position();
        dragChanged(*pressedAt_, *pressedAt_);
        // Returning true keeps the layer from seeing presses the focus tool takes.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // While a press is held, every move belongs to it and is consumed.
        if (pressedAt_) {
            dragChanged(mouse->position(), *pressedAt_);
            return true;
        }
        // The cursor is updated only when no button is down; updateCursor itself ignores other
        // tools.
        if (mouse->buttons() == Qt::NoButton) updateCursor(mouse->position());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release that has no press of this object behind it is passed on.
        if (!pressedAt_ || mouse->button() != Qt::LeftButton) return false;
        pressedAt_.reset();
        dragEnded(mouse->position());
        return true;
    }
    case QEvent::Leave:
        // Leaving during a drag keeps the drag cursor.
        if (!pressedAt_) updateCursor(std::nullopt);
        return false;
    default:
        return false;
    }
}

}  // namespace pelmora
