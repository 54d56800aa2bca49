#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QPainterPath;

namespace pelmora::platform {

// The edge of the anchor the popover's arrow points at: `bottom` puts the popover below its
// anchor with the arrow on the popover's top edge. Leading is the left edge (the app lays
// out left to right).
enum class ArrowEdge { top, bottom, leading, trailing };

// A popover: a frameless popup window with a painted arrow, anchored to a widget's global
// rectangle and bound to a flag. Clicking outside, Escape or `close()` hide it, and every way
// of closing writes false through the binding. When the preferred edge has no room on the
// anchor's screen, the opposite edge is used. Main thread only.
class Popover : public QWidget {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    // Takes ownership of `content`, shown at its size hint inside the body.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Called with false whenever the popover closes.
    void bind(std::function<void(bool)> setPresented) { setPresented_ = std::move(setPresented); }

    // Lays the popover out against `anchor` and shows it.
    void present(QWidget* anchor, ArrowEdge preferred);
    // The same against a rectangle in global coordinates, within `screen` (global too).
    void presentAt(const QRect& anchorGlobal, ArrowEdge preferred, const QRect& screen);

    // The edge used by the last presentation and the arrow's tip in this widget's coordinates.
    ArrowEdge arrowEdge() const { return edge_; }
    QPointF arrowTip() const { return tip_; }
    // The rounded body, without arrow and shadow margin.
    QRectF bodyRect() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Size of the whole window for the current content and `edge`.
    QSize windowSize(ArrowEdge edge) const;
    // The body and arrow as one shape, shrunk by `inset` pixels.
    QPainterPath outline(double inset) const;
    void drawShadow(QPainter& p, const QPainterPath& shape) const;

    QPointer<QWidget> content_;
    std::function<void(bool)> setPresented_;
    ArrowEdge edge_ = ArrowEdge::bottom;
    QPointF tip_;
};

}  // namespace pelmora::platform
