/*
 * Draws the editor bar's keyboard button: a left click flips the model's showsShortcuts flag.
 * While the model's guidance carries a callout tip, the button pulses and hangs a ShortcutCallout
 * bubble in its parent. guidanceChanged runs follow(), which updates the pulse, the bubble and the
 * paint; toolChanged only updates the bubble. Three fades run side by side: blink_ for the pulse,
 * plate_ for hover and press, and the bubble's presence. Each fade is held in a QPointer, so a
 * stopped and deleted animation reads as null. paintEvent only reads blink_ and plate_, which the
 * fades keep changing.
 */
#include "editor/window/ShortcutsButton.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "editor/window/OverlayMetrics.h"
#include "editor/window/ShortcutCallout.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = overlay::shortcutsButton;
using platform::Motion;
using platform::Symbols;
using platform::ViewPalette;

ShortcutsButton::ShortcutsButton(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(tr("Keyboard shortcuts (?)"));
    setAccessibleName(tr("Keyboard shortcuts"));
    connect(&model_, &EditorModel::guidanceChanged, this, &ShortcutsButton::follow);
    connect(&model_, &EditorModel::toolChanged, this, &ShortcutsButton::updateCallout);
    // Runs once here so the button matches the guidance it starts with, not only later changes.
    follow();
}

QSize ShortcutsButton::sizeHint() const {
    return {static_cast<int>(m::symbolFrameWidth + 2 * m::paddingX),
            static_cast<int>(Symbols::boxSize(m::symbolSize) + 2 * m::paddingY)};
}

// Turns a pulse level into looks by blending neighbouring entries of the three-entry tables. The
// level is clamped to 0–2, and low is capped at 1 so low + 1 stays in range. Level 1.5 gives low 1
// and t 0.5, halfway between entries 1 and 2. Level 2 gives low 1 and t 1, which is exactly entry
// 2.
ShortcutsButton::BlinkLooks ShortcutsButton::blinkLooks(double level) {
    level = std::clamp(level, 0.0, 2.0);
    const int low = std::min(static_cast<int>(level), 1);
    const double t = level - low;
    auto blend = [&](const double (&values)[3]) { return values[low] + (values[low + 1] - values[low]) * t; };
    return {blend(m::blinkFill), blend(m::blinkBorder), blend(m::blinkScale)};
}

// A deleted bubble nulls the QPointer, and a bubble hidden along with the button also reads as
// null.
ShortcutCallout* ShortcutsButton::callout() const { return callout_ && callout_->isVisible() ? callout_.data() : nullptr; }

void ShortcutsButton::toggleShortcuts() {
    EditorGuidance guidance = model_.guidance();
    guidance.showsShortcuts = !guidance.showsShortcuts;
    model_.setGuidance(guidance);
}

// The pulse and the bubble are brought up to date first, so the repaint sees both.
void ShortcutsButton::follow() {
    updateBlink();
    updateCallout();
    update();
}

void ShortcutsButton::updateBlink() {
    const bool active = model_.guidance().callout.has_value();
    // Returns only when nothing changed: the state is the same and, if active, a swing is still
    // held. An active state whose animation is gone, as with animations off, runs again and sets
    // the level again.
    if (active == blinkActive_ && (blinkAnimation_ || !active)) return;
    blinkActive_ = active;
    if (blinkAnimation_) blinkAnimation_->stop();
    if (!active) {
        // Settles from wherever the swing is.
        blinkAnimation_ = Motion::animate(this, blink_, 0.0, platform::Timing::easeOut(m::blinkSettleMilliseconds / 1000.0),
                                          [this](const QVariant& v) {
                                              blink_ = v.toDouble();
                                              update();
                                          });
        return;
    }
    // With animations off there is no swing: the button holds fully lit at level 2.
    if (Motion::animationsOff()) {
        blink_ = 2;
        return;
    }
    // Swings between unlit and lit for ever, easing in and out each way.
    auto* swing = new QVariantAnimation(this);
    swing->setStartValue(0.0);
    swing->setEndValue(1.0);
    // One loop covers the way up and the way down, each lasting blinkSwingMilliseconds. The loop
    // never ends, so only stop() at the top of this method ends it.
    swing->setDuration(2 * m::blinkSwingMilliseconds);
    swing->setLoopCount(-1);
    connect(swing, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double phase = v.toDouble() * 2;
        const QEasingCurve curve(QEasingCurve::InOutSine);
        // The phase runs from 0 to 2 and is folded back after 1. For example, v 0.75 gives phase
        // 1.5, so progress is 0.5 and blink_ is 1 + InOutSine(0.5) = 1.5. The level stays between
        // 1 and 2.
        blink_ = 1 + curve.valueForProgress(phase <= 1 ? phase : 2 - phase);
        update();
    });
    // Starts at the unlit active level before the first valueChanged arrives.
    blink_ = 1;
    // DeleteWhenStopped lets the stop() above delete the swing, after which blinkAnimation_ reads
    // null.
    swing->start(QAbstractAnimation::DeleteWhenStopped);
    blinkAnimation_ = swing;
}

void ShortcutsButton::updateCallout() {
    const auto tip = model_.guidance().callout;
    // The bubble shows only when there is a tip, no tool is chosen and there is a parent to host
    // it as a sibling.
    const bool shows = tip && !model_.tool() && parentWidget();
    if (!shows) {
        if (callout_) {
            // callout_ is cleared before the fade, so callout() no longer returns the outgoing
            // bubble and a new one can be made while it fades.
            ShortcutCallout* going = callout_;
            callout_ = nullptr;
            fadeCalloutOut(going);
        }
        return;
    }
    if (!callout_) {
        callout_ = new ShortcutCallout(*tip, [this] { toggleShortcuts(); }, parentWidget());
        placeCallout();
        // The new bubble follows the button's own visibility, since showEvent and hideEvent keep
        // the two in step.
        callout_->setVisible(isVisible());
        callout_->raise();
        fadeCalloutIn();
    } else {
        // The bubble is reused and only its tip changes. It is placed again because its size hint
        // may differ.
        callout_->setTip(*tip);
        placeCallout();
    }
}

void ShortcutsButton::fadeCalloutIn() {
    if (calloutFade_) calloutFade_->stop();
    // The fade's lambda holds a QPointer, so it skips updates once the bubble has been deleted
    // mid-fade.
    QPointer<ShortcutCallout> coming = callout_;
    coming->setPresence(0);
    calloutFade_ = Motion::animate(coming, 0.0, 1.0, platform::Timing::easeOut(m::calloutMilliseconds / 1000.0),
                                   [coming](const QVariant& v) {
                                       if (coming) coming->setPresence(v.toDouble());
                                   });
}

void ShortcutsButton::fadeCalloutOut(ShortcutCallout* going) {
    // A bubble on its way out takes no more clicks.
    going->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto remove = [going] {
        going->hide();
        going->deleteLater();
    };
    if (calloutFade_) calloutFade_->stop();
    // Fades down from the bubble's current presence, so a bubble that is still fading in does not
    // jump.
    calloutFade_ = Motion::animate(going, going->presence(), 0.0,
                                   platform::Timing::easeOut(m::calloutMilliseconds / 1000.0),
                                   [going](const QVariant& v) { going->setPresence(v.toDouble()); });
    // With no animation returned, or a bubble already hidden, there is nothing to watch, so the
    // bubble is removed at once.
    if (!calloutFade_ || !going->isVisible()) {
        if (calloutFade_) calloutFade_->stop();
        remove();
        return;
    }
    // Removal waits for the fade to finish. Using going as the context drops the connection if the
    // bubble is deleted first.
    connect(calloutFade_, &QVariantAnimation::finished, going, remove);
}

void ShortcutsButton::placeCallout() {
    if (!callout_) return;
    // The bubble's top-right corner sits on the button's, lifted above it.
    const double margin = ShortcutCallout::shadowMargin();
    const QSize size = callout_->sizeHint();
    // QRect::topRight() gives the last pixel column, so adding 1 lands on the button's right edge.
    const QPoint topRight = geometry().topRight() + QPoint(1, 0);
    // The bubble's hint includes a shadow margin on each side, so its frame is pushed out by that
    // margin. For example, with the edge at 140, margin 10 and width 200, the left side is at -50
    // and the body ends at 140. Both rects are in the parent's coordinates.
    callout_->setGeometry(static_cast<int>(topRight.x() + margin - size.width()),
                          static_cast<int>(topRight.y() - m::calloutLift - margin), size.width(), size.height());
}

// The bubble is a sibling, not a child, so it must be moved by hand whenever the button moves.
void ShortcutsButton::moveEvent(QMoveEvent*) { placeCallout(); }
// The bubble shows and hides with the button, and it is placed again once the button is shown.
void ShortcutsButton::showEvent(QShowEvent*) {
    if (callout_) callout_->show();
    placeCallout();
}
void ShortcutsButton::hideEvent(QHideEvent*) {
    if (callout_) callout_->hide();
}

void ShortcutsButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    refreshPlate();
}
void ShortcutsButton::leaveEvent(QEvent*) {
    hovered_ = false;
    refreshPlate();
}

void ShortcutsButton::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a click; any other button clears it.
    pressed_ = event->button() == Qt::LeftButton;
    refreshPlate();
}

void ShortcutsButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release inside the button, so dragging off before
    // releasing cancels it.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    refreshPlate();
    if (clicked) toggleShortcuts();
}

void ShortcutsButton::refreshPlate() {
    // The bar buttons' plate: pressed over hovered, each change faded in as theirs is.
    const double target = pressed_ ? metrics::bar::pressedFill : hovered_ ? metrics::bar::hoverFill : 0.0;
    if (plateFade_) plateFade_->stop();
    plateFade_ = Motion::animate(this, plate_, target, metrics::feedbackTiming(), [this](const QVariant& v) {
        plate_ = v.toDouble();
        update();
    });
}

void ShortcutsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colors = ViewPalette::from(palette());
    // The looks are taken from the current level, which the running swing or settle keeps
    // changing.
    const BlinkLooks looks = blinkLooks(blink_);
    const QRectF box(rect());
    // The pulse scales the whole button about its centre.
    p.translate(box.center());
    p.scale(looks.scale, looks.scale);
    p.translate(-box.center());
    // The scaled pulse must stay inside the widget.
    const QRectF shape = box.adjusted(2, 2, -2, -2);
    QPainterPath path;
    path.addRoundedRect(shape, m::cornerRadius, m::cornerRadius);
    p.fillPath(path, ViewPalette::withOpacity(colors.accent, looks.fillOpacity));
    // The plate is drawn on top of the accent fill, in the same rounded shape.
    if (plate_ > 0) p.fillPath(path, ViewPalette::withOpacity(colors.primary, plate_));
    // The symbol takes the accent text colour only while a callout is offered.
    const bool offered = model_.guidance().callout.has_value();
    Symbols::draw(p, "keyboard", box.center(),
                  {m::symbolSize, platform::FontWeight::regular, offered ? colors.accentText : colors.primary, {}});
    // The stroke is inset by half its width so it lies wholly inside the shape, and the radius
    // shrinks by the same amount so the corners stay concentric.
    const double half = m::blinkBorderWidth / 2;
    QPainterPath edge;
    edge.addRoundedRect(shape.adjusted(half, half, -half, -half), m::cornerRadius - half, m::cornerRadius - half);
    p.strokePath(edge, QPen(ViewPalette::withOpacity(colors.accent, looks.borderOpacity), m::blinkBorderWidth));
}

}  // namespace pelmora
