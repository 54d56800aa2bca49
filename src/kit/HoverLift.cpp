/*
 * Watches hover on a widget and eases a painting scale between 1 and the hover scale, repainting
 * the widget at each step. Paint code calls apply to scale about the centre of the bounds.
 */
#include "kit/HoverLift.h"

#include <QPainter>
#include <QWidget>

#include "kit/ViewMetrics.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Motion.h"

namespace pelmora {

HoverLift::HoverLift(QWidget* widget)
    : QObject(widget), widget_(widget), hover_(new platform::HoverTracker(widget)) {
    connect(hover_, &platform::HoverTracker::hoveredChanged, this, [this](bool on) {
        isHovering_ = on;
        // Stopping the running ease first keeps two animations from writing scale_ at once.
        if (ease_) ease_->stop();
        // From wherever the scale is now, so leaving mid-way turns back smoothly.
        ease_ = platform::Motion::animate(this, scale_, on ? metrics::lift::hoverScale : 1.0, metrics::feedbackTiming(),
                                          [this](const QVariant& v) {
                                              scale_ = v.toDouble();
                                              widget_->update();
                                          });
    });
}

void HoverLift::apply(QPainter& painter, const QRectF& bounds) const {
    // Translate, scale, translate back: the centre stays fixed while the edges grow.
    painter.translate(bounds.center());
    painter.scale(scale_, scale_);
    painter.translate(-bounds.center());
}

}  // namespace pelmora
