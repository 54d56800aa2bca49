#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QPainterPath;
class QScrollArea;

namespace pelmora::platform {

// The edge of the anchor the popover's arrow points at: `bottom` puts the popover below its
// anchor with the arrow on the popover's top edge. Leading is the left edge (the app lays
// out left to right).
enum class ArrowEdge { top, bottom, leading, trailing };

// A popover: a rounded body with a painted arrow, anchored to a widget's global rectangle and
// bound to a flag. Clicking outside, Escape, the application losing the active window or
// `close()` hide it, and every way of closing writes false through the binding. When the
// preferred edge has no room, the opposite edge is used; when neither has, the one with more.
// The body stays within the bounds it is laid out in: it slides along the anchor's edge, and
// content taller than the room scrolls.
//
// Where the anchor's window has room, the popover is drawn inside that window, so its soft
// edges blend with what is under it whether or not the desktop composites windows. Otherwise
// it is a popup window of its own shaped to the body: an opaque card whose corners are cut
// out, since a translucent window turns black where nothing composites. Main thread only.
class Popover : public QWidget {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    // Takes ownership of `content`, shown at its size hint inside the body.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Called with false whenever the popover closes.
    void bind(std::function<void(bool)> setPresented) { setPresented_ = std::move(setPresented); }

    // Lays the popover out against `anchor` and shows it: inside the anchor's window when it
    // has room there, else as a popup window on the anchor's screen.
    void present(QWidget* anchor, ArrowEdge preferred);
    // A popup window against a rectangle in global coordinates, within `screen` (global too).
    void presentAt(const QRect& anchorGlobal, ArrowEdge preferred, const QRect& screen);
    // Whether the last presentation is drawn inside a window rather than as one of its own.
    bool isInsideWindow() const { return !isWindow(); }

    // The edge used by the last presentation and the arrow's tip in this widget's coordinates.
    ArrowEdge arrowEdge() const { return edge_; }
    QPointF arrowTip() const { return tip_; }
    // The rounded body, without arrow and shadow margin.
    QRectF bodyRect() const;
    // Whether the content is taller than the room it was given and scrolls.
    bool scrollsContent() const { return scrolls_; }

    // The open popover drawn in `window` or hanging from one of its widgets; null when none is.
    static Popover* openWithin(const QWidget* window);

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The body at the content's own size.
    QSize naturalBody() const;
    // Size of the whole window for a body of `body` and `edge`.
    static QSize windowSize(QSize body, ArrowEdge edge);
    // Whether the body fits within `bounds` on `edge` of `anchor`.
    bool fits(const QRect& anchor, ArrowEdge edge, const QRect& bounds) const;
    // The height (leading and trailing: the width) `bounds` leaves the body on `edge` of `anchor`.
    static int room(const QRect& anchor, ArrowEdge edge, const QRect& bounds);
    // The preferred edge when the body fits there, else the opposite one when it fits there,
    // else the one with more room.
    ArrowEdge chooseEdge(const QRect& anchor, ArrowEdge preferred, const QRect& bounds) const;
    // The body's size on `edge`, no taller than `bounds` leave it, with room for a scroll bar
    // when it had to be shortened.
    QSize fittedBody(const QRect& anchor, ArrowEdge edge, const QRect& bounds) const;
    // Puts the content in the body: directly, or in a scroll area when the body is shorter.
    void placeContent();
    // Chooses the edge, sizes the popover and answers its top-left corner in global coordinates.
    QPoint layOut(const QRect& anchor, ArrowEdge preferred, const QRect& bounds);
    void becomePopupWindow();
    void becomeChildOf(QWidget* host);
    // Shows the popover and hands the keyboard to the field its content chose, if any.
    void showAndFocus();
    // The body and arrow as one shape, shrunk by `inset` pixels.
    QPainterPath outline(double inset) const;
    void drawShadow(QPainter& p, const QPainterPath& shape) const;

    QPointer<QWidget> content_;
    // Holds the content while it is taller than the body; made on first need.
    QPointer<QScrollArea> scroller_;
    // While drawn inside a window: the anchor (a press on it only closes) and the window.
    QPointer<QWidget> anchor_;
    QPointer<QWidget> host_;
    // What had the keyboard before the popover took it; it gets it back when the popover goes.
    QPointer<QWidget> focusBefore_;
    std::function<void(bool)> setPresented_;
    ArrowEdge edge_ = ArrowEdge::bottom;
    QPointF tip_;
    bool scrolls_ = false;
};

}  // namespace pelmora::platform
