#include "platform/ui/Popover.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "platform/ui/DevicePixels.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora::platform {

namespace {

constexpr double cornerRadius = 10;
constexpr double arrowLength = 9;     // from the body's edge to the tip
constexpr double arrowHalfBase = 10;  // half the arrow's width where it meets the body
constexpr double arrowTipRound = 2;   // how far the rounded tip is pulled back
constexpr int shadowMargin = 14;      // room around the body for the soft shadow
constexpr int shadowSteps = 7;
constexpr double shadowAlpha = 0.018;
constexpr double shadowDrop = 2;

bool isVertical(ArrowEdge edge) { return edge == ArrowEdge::top || edge == ArrowEdge::bottom; }

ArrowEdge opposite(ArrowEdge edge) {
    switch (edge) {
    case ArrowEdge::top: return ArrowEdge::bottom;
    case ArrowEdge::bottom: return ArrowEdge::top;
    case ArrowEdge::leading: return ArrowEdge::trailing;
    case ArrowEdge::trailing: return ArrowEdge::leading;
    }
    return edge;
}

}  // namespace

Popover::Popover(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    becomePopupWindow();
    // Left open while another application is in front, it would still hold the window's keys
    // and wheel when the user came back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible()) close();
    });
}

Popover* Popover::openWithin(const QWidget* window) {
    if (!window) return nullptr;
    for (Popover* popover : window->findChildren<Popover*>()) {
        if (popover->isVisible()) return popover;
    }
    return nullptr;
}

void Popover::setContent(QWidget* content) {
    if (scroller_ && scroller_->widget()) scroller_->takeWidget();
    if (content_) content_->deleteLater();
    content_ = content;
    content->setParent(this);
}

QSize Popover::naturalBody() const {
    // The content's hint within the size it insists on (a fixed width, say).
    const QSize hint = content_ ? content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize())
                                : QSize();
    return hint.expandedTo(QSize(2 * cornerRadius, 2 * cornerRadius));
}

QSize Popover::windowSize(QSize body, ArrowEdge edge) {
    const int arrow = static_cast<int>(std::ceil(arrowLength));
    return {body.width() + 2 * shadowMargin + (isVertical(edge) ? 0 : arrow),
            body.height() + 2 * shadowMargin + (isVertical(edge) ? arrow : 0)};
}

QRectF Popover::bodyRect() const {
    QRectF r = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    const double arrow = std::ceil(arrowLength);
    switch (edge_) {
    case ArrowEdge::bottom: r.setTop(r.top() + arrow); break;     // below the anchor: arrow on top
    case ArrowEdge::top: r.setBottom(r.bottom() - arrow); break;  // above it: arrow at the bottom
    case ArrowEdge::trailing: r.setLeft(r.left() + arrow); break;
    case ArrowEdge::leading: r.setRight(r.right() - arrow); break;
    }
    return r;
}

bool Popover::fits(const QRect& anchor, ArrowEdge edge, const QRect& bounds) const {
    if (bounds.isEmpty()) return true;
    const QSize body = naturalBody();
    const bool across = isVertical(edge) ? body.width() <= bounds.width() : body.height() <= bounds.height();
    return across && (isVertical(edge) ? body.height() : body.width()) <= room(anchor, edge, bounds);
}

int Popover::room(const QRect& anchor, ArrowEdge edge, const QRect& bounds) {
    const int arrow = static_cast<int>(std::ceil(arrowLength));
    switch (edge) {
    case ArrowEdge::bottom: return bounds.bottom() - anchor.bottom() - arrow;
    case ArrowEdge::top: return anchor.top() - bounds.top() - arrow;
    case ArrowEdge::trailing: return bounds.right() - anchor.right() - arrow;
    case ArrowEdge::leading: return anchor.left() - bounds.left() - arrow;
    }
    return 0;
}

ArrowEdge Popover::chooseEdge(const QRect& anchor, ArrowEdge preferred, const QRect& bounds) const {
    if (fits(anchor, preferred, bounds)) return preferred;
    const ArrowEdge other = opposite(preferred);
    if (fits(anchor, other, bounds)) return other;
    return room(anchor, other, bounds) > room(anchor, preferred, bounds) ? other : preferred;
}

QSize Popover::fittedBody(const QRect& anchor, ArrowEdge edge, const QRect& bounds) const {
    QSize body = naturalBody();
    if (bounds.isEmpty()) return body;
    // Above or below the anchor the room is what lies beyond it; beside it, the whole height.
    const int tallest = isVertical(edge) ? room(anchor, edge, bounds) : bounds.height();
    const int shortest = static_cast<int>(4 * cornerRadius);
    if (body.height() <= tallest) return body;
    body.setHeight(std::max(shortest, tallest));
    body.setWidth(body.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return body;
}

void Popover::present(QWidget* anchor, ArrowEdge preferred) {
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QWidget* host = anchor->window();
    const QRect inside(host->mapToGlobal(QPoint(0, 0)), host->size());
    if (host != this && (fits(global, preferred, inside) || fits(global, opposite(preferred), inside))) {
        becomeChildOf(host);
        anchor_ = anchor;
        move(host->mapFromGlobal(layOut(global, preferred, inside)));
        showAndFocus();
        return;
    }
    const QScreen* screen = anchor->screen();
    presentAt(global, preferred, screen ? screen->availableGeometry() : QRect());
}

void Popover::presentAt(const QRect& anchor, ArrowEdge preferred, const QRect& screen) {
    becomePopupWindow();
    move(layOut(anchor, preferred, screen));
    // The body's shape, so that no square corners show where the desktop does not composite.
    setMask(QRegion(outline(0).toFillPolygon().toPolygon()));
    showAndFocus();
}

QPoint Popover::layOut(const QRect& anchor, ArrowEdge preferred, const QRect& screen) {
    edge_ = chooseEdge(anchor, preferred, screen);
    const QSize fitted = fittedBody(anchor, edge_, screen);
    scrolls_ = fitted.height() < naturalBody().height();
    const QSize size = windowSize(fitted, edge_);

    // The point on the anchor the arrow touches, and where the tip sits in the window.
    const QRectF a(anchor);
    QPointF target;
    switch (edge_) {
    case ArrowEdge::bottom: target = {a.center().x(), a.bottom()}; break;
    case ArrowEdge::top: target = {a.center().x(), a.top()}; break;
    case ArrowEdge::trailing: target = {a.right(), a.center().y()}; break;
    case ArrowEdge::leading: target = {a.left(), a.center().y()}; break;
    }
    resize(size);
    const QRectF body = bodyRect();
    // The popover slides along the edge to keep its body in bounds (the shadow may hang off);
    // the arrow follows the anchor, but never into the body's rounded corners.
    const double slack = cornerRadius + arrowHalfBase;
    // Within [low + slack, high - slack], or the middle when the side is shorter than that.
    const auto alongSide = [slack](double wanted, double low, double high) {
        return low + slack > high - slack ? (low + high) / 2 : std::clamp(wanted, low + slack, high - slack);
    };
    const auto keepInBounds = [&](double start, double length, int low, int high) {
        if (screen.isEmpty()) return start;
        return std::max(double(low - shadowMargin), std::min(start, double(high + 1 + shadowMargin) - length));
    };
    QPointF origin;
    if (isVertical(edge_)) {
        origin.setX(std::round(keepInBounds(target.x() - size.width() / 2.0, size.width(), screen.left(), screen.right())));
        const double tipY = edge_ == ArrowEdge::bottom ? body.top() - arrowLength : body.bottom() + arrowLength;
        tip_ = {alongSide(target.x() - origin.x(), body.left(), body.right()), tipY};
        origin.setY(std::round(target.y() - tip_.y()));
    } else {
        origin.setY(std::round(keepInBounds(target.y() - size.height() / 2.0, size.height(), screen.top(), screen.bottom())));
        const double tipX = edge_ == ArrowEdge::trailing ? body.left() - arrowLength : body.right() + arrowLength;
        tip_ = {tipX, alongSide(target.y() - origin.y(), body.top(), body.bottom())};
        origin.setX(std::round(target.x() - tip_.x()));
    }
    placeContent();
    return origin.toPoint();
}

void Popover::placeContent() {
    if (!content_) return;
    const QRect body = bodyRect().toRect();
    if (!scrolls_) {
        if (scroller_ && scroller_->widget() == content_) {
            scroller_->takeWidget();
            content_->setParent(this);
            content_->show();
        }
        if (scroller_) scroller_->hide();
        content_->setGeometry(body);
        return;
    }
    if (!scroller_) {
        scroller_ = new QScrollArea(this);
        scroller_->setFrameShape(QFrame::NoFrame);
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The body's own fill shows through, as it does behind content that fits.
        scroller_->setAutoFillBackground(false);
        scroller_->viewport()->setAutoFillBackground(false);
    }
    if (scroller_->widget() != content_) {
        scroller_->setWidget(content_);
        content_->setAutoFillBackground(false);
    }
    content_->resize(naturalBody().boundedTo(content_->maximumSize()).expandedTo(content_->minimumSize()));
    // Clear of the rounded corners, which the scroll bar's square ends would otherwise cover.
    const int corner = static_cast<int>(cornerRadius);
    scroller_->setGeometry(body.adjusted(0, corner, 0, -corner));
    scroller_->show();
}

void Popover::becomePopupWindow() {
    if (host_) host_->removeEventFilter(this);
    qApp->removeEventFilter(this);
    host_ = nullptr;
    anchor_ = nullptr;
    if (isWindow() && windowType() == Qt::Popup) return;
    setParent(parentWidget(), Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
}

void Popover::becomeChildOf(QWidget* host) {
    if (host_ != host) {
        if (host_) host_->removeEventFilter(this);
        setParent(host, Qt::Widget);
        host_ = host;
        host->installEventFilter(this);
    }
    clearMask();
    // Transparent around the body: the window's own pixels show through the shadow's margin.
    setAttribute(Qt::WA_TranslucentBackground);
    qApp->installEventFilter(this);
}

void Popover::showAndFocus() {
    if (QWidget* focused = QApplication::focusWidget(); focused && focused != this && !isAncestorOf(focused)) {
        focusBefore_ = focused;
    }
    show();
    raise();
    if (isWindow()) activateWindow();
    // Content that opens with a text field has given it the focus when it was shown.
    QWidget* chosen = content_ ? content_->focusWidget() : nullptr;
    if (chosen && chosen != this) {
        chosen->setFocus(Qt::PopupFocusReason);
    } else {
        setFocus(Qt::PopupFocusReason);
    }
}

bool Popover::event(QEvent* event) {
    // Escape is the popover's own while it is open, before any shortcut of the window under it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    if (isVisible() && !isWindow()) {
        if (watched == host_ && event->type() == QEvent::Resize) {
            close();   // laid out for the old size
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto* target = qobject_cast<QWidget*>(watched);
            if (target && target != this && !isAncestorOf(target)) {
                // A press on the anchor only closes: the anchor would open the popover again.
                const bool onAnchor = anchor_ && (target == anchor_ || anchor_->isAncestorOf(target));
                close();
                return onAnchor;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPainterPath Popover::outline(double inset) const {
    const QRectF body = bodyRect().adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(body, cornerRadius - inset, cornerRadius - inset);

    // The arrow as a triangle whose tip is softened with a small curve.
    QPointF along, away;
    switch (edge_) {
    case ArrowEdge::bottom: along = {1, 0}; away = {0, 1}; break;
    case ArrowEdge::top: along = {1, 0}; away = {0, -1}; break;
    case ArrowEdge::trailing: along = {0, 1}; away = {1, 0}; break;
    case ArrowEdge::leading: along = {0, 1}; away = {-1, 0}; break;
    }
    // `away` points from the tip into the body; the base overlaps the body by a pixel.
    const QPointF tip = tip_ + away * inset;
    const QPointF baseLeft = tip + away * (arrowLength + 1) - along * (arrowHalfBase + 1);
    const QPointF baseRight = tip + away * (arrowLength + 1) + along * (arrowHalfBase + 1);
    const double t = arrowTipRound / arrowLength;
    QPainterPath arrow;
    arrow.moveTo(baseLeft);
    arrow.lineTo(tip + (baseLeft - tip) * t);
    arrow.quadTo(tip, tip + (baseRight - tip) * t);
    arrow.lineTo(baseRight);
    arrow.closeSubpath();
    return shape.united(arrow).simplified();
}

void Popover::drawShadow(QPainter& p, const QPainterPath& shape) const {
    // A soft shadow without a blur: widening, fainter outlines beneath the body.
    p.save();
    p.translate(0, shadowDrop);
    p.setBrush(Qt::NoBrush);
    for (int i = shadowSteps; i >= 1; --i) {
        QPen pen(QColor::fromRgbF(0, 0, 0, static_cast<float>(shadowAlpha)), 2.0 * i);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(shape);
    }
    p.restore();
}

void Popover::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline(0);
    drawShadow(p, shape);
    p.fillPath(shape, colors.popoverBackground);
    // One device pixel, centred half a device pixel inside the edge so it covers whole pixels.
    const double pixel = 1.0 / platform::devicePixelRatio(p);
    p.setPen(QPen(colors.materialHairline, pixel));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline(pixel / 2));
}

void Popover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    // Drawn inside a window, its field would otherwise stay that window's focus while hidden,
    // and the window's keys would take it for text being typed.
    if (!isWindow() && host_) {
        QWidget* focus = host_->focusWidget();
        if (!focus || focus == this || isAncestorOf(focus)) {
            if (focusBefore_ && focusBefore_->isVisible()) {
                focusBefore_->setFocus(Qt::PopupFocusReason);
            } else {
                host_->setFocus(Qt::PopupFocusReason);
            }
        }
    }
    if (setPresented_) setPresented_(false);
    emit closed();
}

}  // namespace pelmora::platform
