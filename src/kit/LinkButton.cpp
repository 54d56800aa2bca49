/*
 * Draws a button as a link, and handles its Tab reachability, hover underline and fading.
 * Reachability keeps focus-ring margins, which sizeHint adds and titleRect takes off, so the title
 * keeps its place while the ring draws in the room around it. fadeTo animates opacity_, which
 * paintEvent applies to everything it draws.
 */
#include "kit/LinkButton.h"

#include <cmath>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMargins>
#include <QPainter>

#include "kit/FocusRing.h"
#include "kit/KeyboardButton.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace ring = metrics::focusRing;

namespace {
// Pressed links show at this share of their colour, as the platform's links do.
constexpr double pressedOpacity = 0.6;
}  // namespace

LinkButton::LinkButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void LinkButton::setReachableByTab(bool reachable) {
    if (reachable) makeKeyboardButton(*this);
    else setFocusPolicy(Qt::NoFocus);
    // Left and right also take the text padding, because the ring around a title is widened by it
    // before the outset is added.
    const int around = reachable ? int(ring::outset) : 0;
    const int beside = reachable ? int(ring::outset + ring::textPadding) : 0;
    keepFocusRingRoom(*this, QMargins(beside, around, beside, around));
    update();
}

QRectF LinkButton::titleRect() const { return QRectF(rect()) - QMarginsF(focusRingRoom(*this)); }

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins room = focusRingRoom(*this);
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + room.left() + room.right(),
            int(std::ceil(metrics.height())) + room.top() + room.bottom()};
}

void LinkButton::fadeTo(bool shown, double seconds) {
    // Returns only when the target is unchanged and the visibility already agrees, so a repeated
    // fade in leaves the running ease alone, while a repeated fade out before hiding restarts from
    // the current opacity.
    if (shown == fadingIn_ && shown == !isHidden()) return;
    fadingIn_ = shown;
    if (fade_) fade_->stop();
    if (!window()->isVisible()) {
        // Nothing on screen to fade: take the end state at once.
        opacity_ = shown ? 1 : 0;
        setVisible(shown);
        return;
    }
    // Shown first so a fade in can be seen; a fade out stays visible until its opacity reaches 0.
    if (shown) setVisible(true);
    fade_ = platform::Motion::animate(this, opacity_, shown ? 1.0 : 0.0, platform::Timing::easeOut(seconds),
                                      [this](const QVariant& v) {
                                          opacity_ = v.toDouble();
                                          // Hides only while fading out, once the opacity reaches
                                          // 0.
                                          if (!fadingIn_ && opacity_ <= 0) setVisible(false);
                                          update();
                                      });
}

void LinkButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LinkButton::paintEvent(QPaintEvent*) {
    const auto colors = platform::ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    QFont face = font();
    face.setUnderline(hovering_ && isEnabled());
    p.setFont(face);
    QColor color = isEnabled() ? colors.accentText : colors.tertiary;
    if (isDown()) color = platform::ViewPalette::withOpacity(color, pressedOpacity);
    p.setPen(color);
    p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        // The title is widened by the text padding, then paintFocusRingAround adds the outset,
        // which together fit the room setReachableByTab keeps.
        const QRectF title = titleRect().adjusted(-ring::textPadding, 0, ring::textPadding, 0);
        paintFocusRingAround(p, title, ring::textRadius, colors);
    }
}

}  // namespace pelmora
