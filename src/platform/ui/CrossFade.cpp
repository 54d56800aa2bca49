/*
 * Cross-fades a widget between two looks. A picture of the widget is taken, the change runs, and a
 * graphics effect draws the live widget with that picture on top. An animation meanwhile takes the
 * picture's opacity from 1 to 0. The running fade is found by its object name among the widget's
 * direct children, so a new change can detach it first.
 */
#include "platform/ui/CrossFade.h"

#include <algorithm>

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace pelmora::platform {
namespace {

// Object name that marks a widget's running fade; it is cleared when the fade ends, so
// runningCrossFade stops finding it.
constexpr const char* changeName = "pelmoraCrossFade";

// Draws its widget as it is, with a picture of how it looked before over it at the opacity
// that is left of the old look.
class LeavingPictureEffect : public QGraphicsEffect {
public:
    LeavingPictureEffect(QPixmap old, QObject* parent) : QGraphicsEffect(parent), old_(std::move(old)) {}

    void setRemaining(double remaining) {
        remaining_ = remaining;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap now = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->drawPixmap(offset, now);
        // Only the old picture fades; the live widget beneath it stays at the painter's own
        // opacity.
        painter->setOpacity(painter->opacity() * std::clamp(remaining_, 0.0, 1.0));
        painter->drawPixmap(QPointF(), old_);
        painter->restore();
    }

private:
    QPixmap old_;
    double remaining_ = 1;
};

}  // namespace

QPixmap widgetPicture(QWidget* widget) {
    const double ratio = widget->devicePixelRatioF();
    // Sized in device pixels, so 100×40 at ratio 2 gives 200×80, and tagged with the ratio so it
    // draws at 100×40.
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

QVariantAnimation* runningCrossFade(QWidget* widget) {
    return widget->findChild<QVariantAnimation*>(QLatin1String(changeName), Qt::FindDirectChildrenOnly);
}

QVariantAnimation* crossFadeChange(QWidget* widget, const Timing& timing, const std::function<void()>& change) {
    if (QVariantAnimation* running = runningCrossFade(widget)) {
        // Disconnected before stopping, so the old fade's finished handler cannot remove the
        // effect this call installs.
        running->disconnect();
        running->stop();
        running->setObjectName(QString());
    }
    if (Motion::animationsOff() || !widget->isVisible()) {
        widget->setGraphicsEffect(nullptr);
        change();
        return nullptr;
    }
    // What is on screen now, a fade that was running included, is the look that leaves.
    const QPixmap old = widgetPicture(widget);
    widget->setGraphicsEffect(nullptr);
    change();
    auto* effect = new LeavingPictureEffect(old, widget);
    widget->setGraphicsEffect(effect);
    QPointer<LeavingPictureEffect> drawn(effect);
    QVariantAnimation* fade = Motion::animate(widget, 1.0, 0.0, timing, [drawn](const QVariant& v) {
        if (drawn) drawn->setRemaining(v.toDouble());
    });
    if (!fade) {
        widget->setGraphicsEffect(nullptr);
        return nullptr;
    }
    fade->setObjectName(QLatin1String(changeName));
    QObject::connect(fade, &QVariantAnimation::finished, widget, [widget, fade] {
        fade->setObjectName(QString());
        widget->setGraphicsEffect(nullptr);
    });
    return fade;
}

}  // namespace pelmora::platform
