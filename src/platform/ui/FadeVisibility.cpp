#include "platform/ui/FadeVisibility.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "platform/ui/CrossFade.h"

namespace pelmora::platform {
namespace {

// Kept on the widget itself, so any number of widgets can come and go at once.
constexpr const char* leavingProperty = "pelmoraFadingOut";
constexpr const char* fadeName = "pelmoraVisibilityFade";

bool isFadingOutFlag(const QWidget* widget) { return widget->property(leavingProperty).toBool(); }

// Draws its widget in a transition's state at some progress: the widget as it is, or a
// picture of it at its full height, cut off at the height it has now.
class TransitionEffect : public QGraphicsEffect {
public:
    TransitionEffect(const Transition& transition, double progress, QPixmap picture, QObject* parent)
        : QGraphicsEffect(parent), transition_(transition), progress_(progress), picture_(std::move(picture)) {}

    double progress() const { return progress_; }
    void setProgress(double progress) {
        progress_ = progress;
        updateBoundingRect();
        update();
    }
    const QPixmap& picture() const { return picture_; }

    QRectF boundingRectFor(const QRectF& rect) const override {
        if (!picture_.isNull()) return rect;
        return rect.united(rect.translated(transition_.at(progress_).offset));
    }

protected:
    void draw(QPainter* painter) override {
        if (!picture_.isNull()) {
            painter->save();
            painter->setClipRect(sourceBoundingRect(Qt::LogicalCoordinates));
            Transition::apply(*painter, QRectF(QPointF(), picture_.deviceIndependentSize()), transition_.at(progress_));
            painter->drawPixmap(QPointF(), picture_);
            painter->restore();
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (picture.isNull()) return;
        painter->save();
        Transition::apply(*painter, QRectF(sourceBoundingRect(Qt::LogicalCoordinates)), transition_.at(progress_));
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    Transition transition_;
    double progress_;
    QPixmap picture_;
};

// A held height is the widget's minimum and maximum, in place of its own limits, which come
// back when it is let go and are kept here till then. A window's minimum is left alone: its
// layout sets it and would take a restored one for a limit of the widget's own.
constexpr const char* ownMinimumProperty = "pelmoraOwnMinimumHeight";
constexpr const char* ownMaximumProperty = "pelmoraOwnMaximumHeight";
constexpr const char* heightChangeName = "pelmoraHeightChange";

void holdHeight(QWidget* widget, int height) {
    if (!widget->property(ownMaximumProperty).isValid()) {
        widget->setProperty(ownMinimumProperty, widget->minimumHeight());
        widget->setProperty(ownMaximumProperty, widget->maximumHeight());
    }
    const int held = std::max(0, height);
    if (!widget->isWindow()) widget->setMinimumHeight(held);
    widget->setMaximumHeight(held);
}

void releaseHeight(QWidget* widget) {
    const QVariant maximum = widget->property(ownMaximumProperty);
    if (!maximum.isValid()) return;
    if (!widget->isWindow()) widget->setMinimumHeight(widget->property(ownMinimumProperty).toInt());
    widget->setMaximumHeight(maximum.toInt());
    widget->setProperty(ownMinimumProperty, QVariant());
    widget->setProperty(ownMaximumProperty, QVariant());
}

int naturalHeight(const QWidget* widget, int width) {
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// A picture of `widget` at its full height, in the width its layout gives it.
QPixmap fullPicture(QWidget* widget) {
    widget->setGraphicsEffect(nullptr);
    if (widget->isHidden()) {
        // Showing lays out what holds it, so the widget gets its width; with no room yet,
        // nothing around it, a window fitted to its content included, changes size for it.
        holdHeight(widget, 0);
        widget->show();
    }
    releaseHeight(widget);
    widget->resize(widget->width(), naturalHeight(widget, widget->width()));
    return widgetPicture(widget);
}

void stopRunning(QVariantAnimation* running) {
    // Turned round: the old change stops where it is and reports nothing more.
    running->disconnect();
    running->stop();
    running->setObjectName(QString());
}

void settle(QWidget* widget, bool shows) {
    widget->setGraphicsEffect(nullptr);
    releaseHeight(widget);
    if (isFadingOutFlag(widget)) widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    widget->setProperty(leavingProperty, false);
    widget->setVisible(shows);
}

}  // namespace

bool isFadingOut(const QWidget* widget) { return widget->property(leavingProperty).toBool(); }

QVariantAnimation* visibilityFade(QWidget* widget) {
    return widget->findChild<QVariantAnimation*>(QLatin1String(fadeName), Qt::FindDirectChildrenOnly);
}

double visibilityProgress(const QWidget* widget) {
    if (auto* effect = dynamic_cast<TransitionEffect*>(widget->graphicsEffect())) return effect->progress();
    return widget->isHidden() ? 0 : 1;
}

namespace {

// Moves `widget` from `from` towards present (`shows`) or away, and settles it at the end.
QVariantAnimation* runChange(QWidget* widget, bool shows, double from, const Timing& timing,
                             const Transition& transition, Room room) {
    if (QVariantAnimation* running = visibilityFade(widget)) stopRunning(running);
    if (Motion::animationsOff() || !widget->window()->isVisible()) {
        settle(widget, shows);
        return nullptr;
    }
    QPixmap picture;
    if (room == Room::follows) {
        // A change turned round keeps the picture it started with: the widget is cut short now.
        auto* running = dynamic_cast<TransitionEffect*>(widget->graphicsEffect());
        picture = running && !running->picture().isNull() ? running->picture() : fullPicture(widget);
    }
    auto* effect = new TransitionEffect(transition, from, picture, widget);
    widget->setGraphicsEffect(effect);
    widget->setProperty(leavingProperty, !shows);
    // A view on its way out takes no more clicks; what lies beneath it does.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !shows);
    widget->show();
    QPointer<TransitionEffect> drawn(effect);
    const double fullHeight = picture.deviceIndependentSize().height();
    auto step = [drawn, widget, room, fullHeight](const QVariant& v) {
        if (!drawn) return;
        drawn->setProgress(v.toDouble());
        if (room == Room::follows) holdHeight(widget, int(std::lround(fullHeight * std::max(0.0, v.toDouble()))));
    };
    step(from);
    QVariantAnimation* change = Motion::animate(widget, from, shows ? 1.0 : 0.0, timing, step);
    if (!change) {
        settle(widget, shows);
        return nullptr;
    }
    change->setObjectName(QLatin1String(fadeName));
    QObject::connect(change, &QVariantAnimation::finished, widget, [widget, shows] { settle(widget, shows); });
    return change;
}

}  // namespace

QVariantAnimation* fadeVisibility(QWidget* widget, bool shows, const Timing& timing, const Transition& transition,
                                  Room room) {
    const bool shown = !widget->isHidden() && !isFadingOut(widget);
    if (shows == shown) return visibilityFade(widget);
    return runChange(widget, shows, visibilityProgress(widget), timing, transition, room);
}

QVariantAnimation* playEntrance(QWidget* widget, const Timing& timing, const Transition& transition) {
    return runChange(widget, true, 0, timing, transition, Room::atOnce);
}

QVariantAnimation* heightChange(QWidget* widget) {
    return widget->findChild<QVariantAnimation*>(QLatin1String(heightChangeName), Qt::FindDirectChildrenOnly);
}

QVariantAnimation* animateHeight(QWidget* widget, const Timing& timing, const std::function<int()>& change) {
    if (QVariantAnimation* running = heightChange(widget)) stopRunning(running);
    const bool animates = !Motion::animationsOff() && widget->window()->isVisible();
    // Held first, so nothing the change shows or hides resizes what holds the widget.
    const int from = widget->height();
    if (animates) holdHeight(widget, from);
    const int to = change();
    QVariantAnimation* running = nullptr;
    if (animates && to != from) {
        running = Motion::animate(widget, double(from), double(to), timing, [widget](const QVariant& v) {
            holdHeight(widget, int(std::lround(v.toDouble())));
        });
    }
    if (!running) {
        releaseHeight(widget);
        return nullptr;
    }
    running->setObjectName(QLatin1String(heightChangeName));
    QObject::connect(running, &QVariantAnimation::finished, widget, [widget, running] {
        // Deleted later: no longer the change of the widget from now on.
        running->setObjectName(QString());
        releaseHeight(widget);
    });
    return running;
}

}  // namespace pelmora::platform
