/*
 * Paints the focus area's outline over the stage layer in a transparent child widget that covers
 * its parent and lets the mouse through. It strokes a dark halo, then a white line along the
 * layout's focus outline, dashed while the focus is off, and adds round handles while it is on.
 * outline and handles read the model and the current layout at each call. refresh repaints only
 * the union of the last painted rect and the new one, so the old outline is erased and the new one
 * drawn. The filter on the parent keeps this widget's geometry equal to the parent's.
 */
#include "editor/panels/FocusOutline.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "render/RenderLayout.h"

namespace pelmora {

namespace {

namespace m {
// Widths, lengths and sides are in points; opacities run from 0 to 1.
constexpr double haloWidth = 3.5;
constexpr double haloOpacity = 0.35;
constexpr double lineWidth = 1.5;
constexpr double lineOpacity = 0.95;
constexpr double dash = 5;
constexpr double gap = 4;
constexpr double miterLimit = 10;
constexpr double handleSide = 8;
constexpr double handleBorder = 1;
constexpr double handleBorderOpacity = 0.35;
}  // namespace m

QPointF qPoint(platform::Point p) { return {p.x, p.y}; }

QPen stroke(const QColor& color, double width) {
    // Flat caps and miter joins keep the outline's corners sharp.
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(m::miterLimit);
    return pen;
}

}  // namespace

FocusOutline::FocusOutline(EditorModel& model, QWidget* layer) : QWidget(layer), model_(model) {
    // Mouse events go to the layer beneath, where presses are handled.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing is filled behind the strokes, so the picture shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(layer->rect());
    layer->installEventFilter(this);
    connect(&model_, &EditorModel::settingsChanged, this, &FocusOutline::refresh);
    connect(&model_, &EditorModel::sourceChanged, this, &FocusOutline::refresh);
    connect(&model_, &EditorModel::showsOriginalChanged, this, &FocusOutline::refresh);
    // The rect is recorded so that the first refresh also clears what the first paint drew.
    shown_ = paintedRect();
}

void FocusOutline::refresh() {
    const QRect next = paintedRect();
    // The old rect is included so that the previous outline gets erased.
    update(QRegion(shown_).united(next));
    shown_ = next;
}

QRect FocusOutline::paintedRect() const {
    const QPainterPath path = outline();
    if (path.isEmpty()) return {};
    QRectF covered = path.boundingRect();
    // The handles are added as points; the margin below covers their size.
    for (const QPointF& h : handles()) covered = covered.united(QRectF(h, QSizeF(0, 0)));
    // Room for the halo, the handles and antialiasing.
    const double margin = std::max(m::haloWidth, m::handleSide) / 2 + 1;
    // toAlignedRect rounds outward to whole pixels, so the edges are never cut.
    return covered.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

bool FocusOutline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The rect is recomputed because the outline depends on this widget's size.
        shown_ = paintedRect();
    }
    // Events are never consumed, so the parent still handles its own resize.
    return false;
}

bool FocusOutline::isShown(const FocusSettings& focus) {
    if (focus.strength > 0) return true;
    // An armed area that waits to be drawn shows nothing.
    const FocusSettings untouched = FocusSettings::off();
    // Any difference from the off() values counts as an area that has been drawn, which is then
    // shown dashed.
    return !(focus.x == untouched.x && focus.y == untouched.y && focus.width == untouched.width &&
             focus.height == untouched.height);
}

QPainterPath FocusOutline::outline() const {
    // The original shown for comparison has no focus area to edit.
    if (model_.showsOriginal()) return {};
    const FocusSettings& focus = model_.settings().focus;
    if (!isShown(focus)) return {};
    const auto layout = model_.currentLayout();
    if (!layout) return {};
    // The widget's own size is passed because it equals the layer's, so the path comes out in this
    // widget's coordinates.
    return layout->focusOutline(focus, {double(width()), double(height())}).toQPainterPath();
}

std::vector<QPointF> FocusOutline::handles() const {
    if (model_.showsOriginal()) return {};
    const FocusSettings& focus = model_.settings().focus;
    // Handles are shown only while the focus is on; an area that is only drawn shows none.
    if (!(focus.strength > 0)) return {};
    const auto layout = model_.currentLayout();
    if (!layout) return {};
    std::vector<QPointF> points;
    for (const platform::Point p : layout->focusHandles(focus, {double(width()), double(height())}))
        points.push_back(qPoint(p));
    return points;
}

void FocusOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p);
}

void FocusOutline::draw(QPainter& p) const {
    const QPainterPath path = outline();
    if (path.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = model_.settings().focus.strength > 0;
    // The halo goes first, so the line lies on top of it.
    drawHalo(p, path);
    drawLine(p, path, on);
    if (on) drawHandles(p, handles());
}

void FocusOutline::drawHalo(QPainter& p, const QPainterPath& path) const {
    p.strokePath(path, stroke(QColor::fromRgbF(0, 0, 0, float(m::haloOpacity)), m::haloWidth));
}

void FocusOutline::drawLine(QPainter& p, const QPainterPath& path, bool on) const {
    QPen pen = stroke(QColor::fromRgbF(1, 1, 1, float(m::lineOpacity)), m::lineWidth);
    if (!on) {
        // Qt measures dashes in line widths.
        pen.setDashPattern({m::dash / m::lineWidth, m::gap / m::lineWidth});
        // Offset 0 makes the dashes start at the beginning of the path.
        pen.setDashOffset(0);
    }
    p.strokePath(path, pen);
}

void FocusOutline::drawHandles(QPainter& p, const std::vector<QPointF>& handles) const {
    const double radius = m::handleSide / 2;
    for (const QPointF& centre : handles) {
        // Each handle is filled white first, then its border is drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, radius, radius);
        // The border lies inside the circle's edge.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, float(m::handleBorderOpacity)), m::handleBorder));
        // Example: a radius of 4 and a border of 1 give 3.5, so the border's stroke spans 3 to 4
        // and ends at the fill's edge.
        const double inner = radius - m::handleBorder / 2;
        p.drawEllipse(centre, inner, inner);
    }
}

}  // namespace pelmora
