/*
 * Draws a rounded plate with a symbol label and drives the model's showsOriginal from a
 * press-and-hold helper. The fill is derived state: targetFill picks the pressed, hover or empty
 * fill from the model and the hover flag. refreshFill fades shownFill_ toward that target whenever
 * the hover state or the model's flag changes. isPressed reads the model, so the plate also shows
 * showsOriginal when it was set elsewhere.
 */
#include "editor/window/CompareButton.h"

#include <cmath>

#include <QPainter>

#include "editor/model/EditorModel.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Motion.h"
#include "platform/ui/PressAndHold.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::bar;
using platform::ViewPalette;

CompareButton::CompareButton(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), hover_(new platform::HoverTracker(this)), press_(new platform::PressAndHold(this)) {
    label_ = {"circle.lefthalf.filled", tr("Compare"), true};
    setFont(platform::ViewFonts::system(m::labelPixelSize));
    setToolTip(tr("Hold to see the original"));
    setAccessibleName(tr("Compare"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(hover_, &platform::HoverTracker::hoveredChanged, this, [this](bool on) {
        isHovering_ = on;
        refreshFill();
    });
    // The press goes straight to the model; the model's change signal then starts the fade.
    connect(press_, &platform::PressAndHold::pressedChanged, this, [this](bool on) { model_.setShowsOriginal(on); });
    connect(&model_, &EditorModel::showsOriginalChanged, this, [this] { refreshFill(); });
    // The plate starts at its target colour, with no fade.
    shownFill_ = targetFill();
}

// A button that goes away mid-press lets go of the original, so it never stays shown.
CompareButton::~CompareButton() {
    // Disconnecting first means signals the helpers send while being torn down no longer reach
    // this object's lambdas.
    hover_->disconnect(this);
    press_->disconnect(this);
    if (press_->isPressed()) model_.setShowsOriginal(false);
}

void CompareButton::setShowsName(bool shows) {
    if (shows == label_.showsText) return;
    label_.showsText = shows;
    updateGeometry();
    update();
}

bool CompareButton::isPressed() const { return model_.showsOriginal(); }

QColor CompareButton::targetFill() const {
    const QColor primary = ViewPalette::from(palette()).primary;
    if (isPressed()) return ViewPalette::withOpacity(primary, m::pressedFill);
    // Without hover the fill is primary at zero opacity, so fades to and from rest change only the
    // alpha.
    return ViewPalette::withOpacity(primary, isHovering_ ? m::hoverFill : 0);
}

void CompareButton::refreshFill() {
    // Stopping the old fade makes the new one start from the colour on screen now.
    if (fade_) fade_->stop();
    fade_ = platform::Motion::animate(this, shownFill_, targetFill(), metrics::feedbackTiming(), [this](const QVariant& v) {
        shownFill_ = v.value<QColor>();
        update();
    });
}

QSize CompareButton::sizeHint() const {
    const QSizeF content = label_.size(font());
    // The label's size plus the padding on each side, rounded up.
    return {int(std::ceil(content.width() + 2 * m::actionPadding)),
            int(std::ceil(content.height() + 2 * m::verticalPadding))};
}

void CompareButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The palette may have changed since the last fade; a resting plate follows it at once.
    if (!fade_) shownFill_ = targetFill();
    p.setPen(Qt::NoPen);
    p.setBrush(shownFill_);
    p.drawRoundedRect(QRectF(rect()), m::actionRadius, m::actionRadius);
    label_.paint(p, QRectF(rect()), font(), ViewPalette::from(palette()).primary);
}

}  // namespace pelmora
