#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QPainter;
class QRectF;
class QWidget;

namespace pelmora {

namespace platform {
class HoverTracker;
}

// Enlarges a control a little while the pointer is over it. The control keeps its own look
// and scales its painting about its centre with `apply` (which multiplies with any scale the
// painter already has); the lift repaints it as the scale eases.
class HoverLift : public QObject {
    Q_OBJECT
public:
    explicit HoverLift(QWidget* widget);

    bool isHovering() const { return isHovering_; }
    double scale() const { return scale_; }
    void apply(QPainter& painter, const QRectF& bounds) const;

private:
    QWidget* widget_;
    platform::HoverTracker* hover_;
    bool isHovering_ = false;
    double scale_ = 1;
    QPointer<QVariantAnimation> ease_;
};

}  // namespace pelmora
