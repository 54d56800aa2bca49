/*
 * Cross-fades or rolls one line of text from its previous value to its current one. start stops
 * any running change, keeps the old text in `leaving_` and drives `progress_` from 0 to 1 with a
 * Motion animation that repaints the owner at every step. The owner's paint code calls draw, which
 * reads those two fields to paint both lines. When the animation finishes or cannot start,
 * `leaving_` is cleared and `progress_` set to 1, so draw shows the current text alone.
 */
#include "platform/ui/TextChange.h"

#include <algorithm>

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace pelmora::platform {
namespace {

// How far a rolling text travels, as a share of its line.
constexpr double rollTravel = 0.6;

}  // namespace

// Stopping first keeps only one change running.
void TextChange::start(QWidget* owner, const QString& old) {
    if (running_) running_->stop();
    leaving_.clear();
    progress_ = 1;
    if (kind_ == Kind::instant || old.isEmpty() || !owner->isVisible()) return;
    leaving_ = old;
    progress_ = 0;
    running_ = Motion::animate(owner, 0.0, 1.0, timing_, [this, owner](const QVariant& v) {
        progress_ = v.toDouble();
        owner->update();
    });
    // If Motion::animate gives no animation, the state is reset so nothing stays half faded.
    if (!running_) {
        leaving_.clear();
        progress_ = 1;
        return;
    }
    QObject::connect(running_, &QVariantAnimation::finished, owner, [this, owner] {
        leaving_.clear();
        progress_ = 1;
        owner->update();
    });
}

void TextChange::draw(QPainter& p, const QString& current, double lineHeight,
                      const std::function<void(const QString&, double)>& drawLine) const {
    const double base = p.opacity();
    if (leaving_.isEmpty()) {
        drawLine(current, 0);
        return;
    }
    // With a 20 px line, a roll travels 12 px. At progress 0.5 the old text is drawn 6 px up and
    // the new text 6 px down, each at half opacity.
    const double travel = kind_ == Kind::roll ? lineHeight * rollTravel : 0;
    const double shown = std::clamp(progress_, 0.0, 1.0);
    p.setOpacity(base * (1 - shown));
    drawLine(leaving_, -travel * progress_);
    p.setOpacity(base * shown);
    drawLine(current, travel * (1 - progress_));
    p.setOpacity(base);
}

}  // namespace pelmora::platform
