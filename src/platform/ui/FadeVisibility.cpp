#include "platform/ui/FadeVisibility.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace pelmora::platform {
namespace {

// Kept on the widget itself, so any number of widgets can come and go at once.
constexpr const char* leavingProperty = "pelmoraFadingOut";
constexpr const char* fadeName = "pelmoraVisibilityFade";

bool isFadingOutFlag(const QWidget* widget) { return widget->property(leavingProperty).toBool(); }

// Draws its widget in a transition's state at some progress.
class TransitionEffect : public QGraphicsEffect {
public:
    TransitionEffect(const Transition& transition, double progress, QObject* parent)
        : QGraphicsEffect(parent), transition_(transition), progress_(progress) {}

    double progress() const { return progress_; }
    void setProgress(double progress) {
        progress_ = progress;
        updateBoundingRect();
        update();
    }

    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.united(rect.translated(transition_.at(progress_).offset));
    }

protected:
    void draw(QPainter* painter) override {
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
};

void settle(QWidget* widget, bool shows) {
    widget->setGraphicsEffect(nullptr);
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
                             const Transition& transition) {
    if (QVariantAnimation* running = visibilityFade(widget)) {
        // Turned round: the old change stops where it is and reports nothing more.
        running->disconnect();
        running->stop();
        running->setObjectName(QString());
    }
    if (Motion::animationsOff() || !widget->window()->isVisible()) {
        settle(widget, shows);
        return nullptr;
    }
    auto* effect = new TransitionEffect(transition, from, widget);
    widget->setGraphicsEffect(effect);
    widget->setProperty(leavingProperty, !shows);
    // A view on its way out takes no more clicks; what lies beneath it does.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !shows);
    widget->show();
    QPointer<TransitionEffect> drawn(effect);
    QVariantAnimation* change = Motion::animate(widget, from, shows ? 1.0 : 0.0, timing, [drawn](const QVariant& v) {
        if (drawn) drawn->setProgress(v.toDouble());
    });
    if (!change) {
        settle(widget, shows);
        return nullptr;
    }
    change->setObjectName(QLatin1String(fadeName));
    QObject::connect(change, &QVariantAnimation::finished, widget, [widget, shows] { settle(widget, shows); });
    return change;
}

}  // namespace

QVariantAnimation* fadeVisibility(QWidget* widget, bool shows, const Timing& timing, const Transition& transition) {
    const bool shown = !widget->isHidden() && !isFadingOut(widget);
    if (shows == shown) return visibilityFade(widget);
    return runChange(widget, shows, visibilityProgress(widget), timing, transition);
}

QVariantAnimation* playEntrance(QWidget* widget, const Timing& timing, const Transition& transition) {
    return runChange(widget, true, 0, timing, transition);
}

}  // namespace pelmora::platform
