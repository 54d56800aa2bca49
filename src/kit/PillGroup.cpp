/*
 * Runs a segmented choice whose state lives with the owner. answers_ caches what isSelected_ last
 * returned for each option, and refresh compares fresh answers against it to decide whether
 * anything moves. layoutParts places pills_ left to right inside the track; the highlight and the
 * label levels are animated copies that chase the chosen pill. Mouse and keys only emit picked and
 * then call refresh, so the highlight moves only if the owner has changed its answers by then.
 * Painting layers the track, the highlight, the labels and, with focus, a ring around the track.
 */
#include "kit/PillGroup.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/ChoiceKeys.h"
#include "kit/FocusRing.h"
#include "kit/SoftShadow.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::pill;
using platform::ViewPalette;

// Shared with PillButton: the faint primary wash used for the track and for an off pill.
QColor pillOffFill(const ViewPalette& palette) { return ViewPalette::withOpacity(palette.primary, m::offFillOpacity); }

PillGroup::PillGroup(std::vector<SymbolLabel> labels, std::function<bool(int)> isSelected, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), isSelected_(std::move(isSelected)) {
    setFont(platform::ViewFonts::system(m::labelSize, platform::FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pills must exist before the highlight is taken from pills_ below.
    layoutParts();
    // The first answers are taken without animation: label levels start at 1 for chosen options
    // and 0 otherwise, and the highlight sits on the chosen pill at once.
    for (int i = 0; i < count(); ++i) answers_.push_back(isSelected_(i));
    labelLevels_.assign(answers_.begin(), answers_.end());
    const int chosen = chosenOption();
    if (chosen >= 0) highlight_ = pills_[std::size_t(chosen)];
}

double PillGroup::labelLevel(int option) const {
    if (option < 0 || std::size_t(option) >= labelLevels_.size()) return 0;
    return labelLevels_[std::size_t(option)];
}

QRectF PillGroup::optionRect(int option) const {
    if (option < 0 || option >= count()) return {};
    return pills_[std::size_t(option)];
}

// If the owner reports several options as chosen, the lowest index wins.
int PillGroup::chosenOption() const {
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        if (answers_[i]) return int(i);
    }
    return -1;
}

// The left margin stands for all four sides, since setReachableByTab always keeps equal margins.
double PillGroup::ringRoom() const { return focusRingRoom(*this).left(); }

// Example: with ring room 0, track padding p and gap g, the first pill starts at p and the second
// at p plus the first width plus g. Each width is the label width rounded up plus twice the side
// padding.
void PillGroup::layoutParts() {
    const double room = ringRoom();
    pills_.clear();
    double x = room + m::trackPadding;
    for (const SymbolLabel& label : labels_) {
        const double width = std::ceil(label.size(font()).width()) + 2 * m::sidePadding;
        pills_.emplace_back(x, room + m::trackPadding, width, m::height);
        x += width + m::gap;
    }
}

// With no labels the track is only its padding. The right edge is rounded up to a whole pixel.
QRectF PillGroup::trackRect() const {
    const double room = ringRoom();
    const double right = pills_.empty() ? room + m::trackPadding : pills_.back().right();
    return {room, room, std::ceil(right + m::trackPadding) - room, m::height + 2 * m::trackPadding};
}

// The track's left and top already include the ring room, so it is added only past the right and
// bottom.
QSize PillGroup::sizeHint() const {
    const QRectF track = trackRect();
    return {int(std::ceil(track.right() + ringRoom())), int(std::ceil(track.bottom() + ringRoom()))};
}

void PillGroup::setReachableByTab(bool reachable) {
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
    const int room = reachable ? int(metrics::focusRing::outset) : 0;
    // Comparing with the current room means a repeated call neither resets the margins nor
    // interrupts a running slide through relayout.
    if (room == ringRoom()) return;
    keepFocusRingRoom(*this, QMargins(room, room, room, room));
    relayout();
}

// Any running slide is stopped and the highlight jumps to the chosen pill, because new pill
// rectangles would leave the slide's endpoints stale.
void PillGroup::relayout() {
    layoutParts();
    if (slide_) slide_->stop();
    const int chosen = chosenOption();
    highlight_ = chosen >= 0 ? pills_[std::size_t(chosen)] : QRectF();
    updateGeometry();
    update();
}

void PillGroup::refresh() {
    std::vector<bool> answers;
    for (int i = 0; i < count(); ++i) answers.push_back(isSelected_(i));
    // Returns when every answer is unchanged, so a call after each pick, or from outside, never
    // restarts a slide.
    if (answers == answers_) return;
    answers_ = std::move(answers);
    const int chosen = chosenOption();
    if (slide_) slide_->stop();
    // Each option's target level is 1 if it is now chosen and 0 otherwise.
    const std::vector<double> toLevels(answers_.begin(), answers_.end());
    const QRectF target = chosen >= 0 ? pills_[std::size_t(chosen)] : QRectF();
    // From nothing the highlight appears in place, and with no choice it goes; the labels
    // change with it at once.
    if (chosen < 0 || highlight_.isEmpty()) {
        highlight_ = target;
        labelLevels_ = toLevels;
        update();
        return;
    }
    // From another pill the highlight slides over, and the labels turn as it goes, not before.
    const QRectF fromRect = highlight_;
    std::vector<double> fromLevels = labelLevels_;
    // Padded with 0 to the option count, so the per-option blend below never reads past
    // fromLevels.
    fromLevels.resize(toLevels.size(), 0.0);
    slide_ = platform::Motion::animate(
        this, 0.0, 1.0, platform::Timing::springy(m::slideSpring),
        [this, fromRect, target, fromLevels, toLevels](const QVariant& v) {
            const double progress = v.toDouble();
            highlight_ = platform::Motion::interpolate(fromRect, target, progress).toRectF();
            // The progress may run past 0 or 1. The rectangle follows it, but the label blend is
            // clamped, so colours never pass their targets.
            const double turned = std::clamp(progress, 0.0, 1.0);
            labelLevels_.resize(toLevels.size());
            for (std::size_t i = 0; i < toLevels.size(); ++i)
                labelLevels_[i] = fromLevels[i] + (toLevels[i] - fromLevels[i]) * turned;
            update();
        });
}

// Gaps between pills and the track padding give −1.
int PillGroup::optionAt(QPointF point) const {
    for (int i = 0; i < count(); ++i) {
        if (pills_[std::size_t(i)].contains(point)) return i;
    }
    return -1;
}

// Starts from the current scale, so a press during a spring-back carries on smoothly. Example: a
// press on option 2 sets held_ and pressed_ to 2 and shrinks that pill. setPressed(−1) on release
// clears held_, but pressed_ stays 2, so that pill is the one that grows back.
void PillGroup::setPressed(int option) {
    const double from = pressScale_;
    const double to = option >= 0 ? m::pressedScale : 1.0;
    held_ = option;
    // The released pill keeps its index while it springs back to full size.
    if (option >= 0) pressed_ = option;
    if (press_) press_->stop();
    press_ = platform::Motion::animate(this, from, to, platform::Timing::springy(m::pressSpring),
                                       [this](const QVariant& v) {
                                           pressScale_ = v.toDouble();
                                           update();
                                       });
}

void PillGroup::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press outside every pill still animates, toward scale 1, and leaves held_ at −1, so the
    // matching release is ignored.
    setPressed(optionAt(event->position()));
}

void PillGroup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || held_ < 0) return;
    const int option = held_;
    setPressed(-1);
    // A pick needs the press and the release on the same pill. Moving off before release cancels
    // it, though the pill still springs back.
    if (option >= 0 && optionAt(event->position()) == option) {
        // picked comes first so the owner can change its answer, then refresh reads it back. If
        // the owner keeps the old answer, nothing moves.
        emit picked(option);
        refresh();
    }
}

void PillGroup::keyPressEvent(QKeyEvent* event) {
    const int step = choiceStep(*event);
    // A step of 0 means the key doesn't move the choice.
    if (step == 0) {
        // The arrows already chose: Space has nothing to press. Return is the dialog's.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) event->accept();
        else QWidget::keyPressEvent(event);
        return;
    }
    // Taken even at either end, so nothing around scrolls or moves the focus instead.
    event->accept();
    const int current = chosenOption();
    const int next = steppedChoice(current, step, count());
    // No move, at an end or from an empty group, emits nothing.
    if (next < 0 || next == current) return;
    emit picked(next);
    refresh();
}

void PillGroup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change alters the label widths, so the pills are laid out again. Enabling or
    // disabling changes only the painted opacity.
    if (event->type() == QEvent::FontChange) relayout();
    if (event->type() == QEvent::EnabledChange) update();
}

void PillGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Pills are laid from the top-left and keep their size, so a resize needs only a repaint.
    update();
}

void PillGroup::drawTrack(QPainter& p) const {
    p.setPen(Qt::NoPen);
    p.setBrush(pillOffFill(ViewPalette::from(palette())));
    p.drawRoundedRect(trackRect(), m::trackRadius, m::trackRadius);
}

void PillGroup::drawHighlight(QPainter& p) const {
    if (highlight_.isEmpty()) return;
    const ViewPalette colors = ViewPalette::from(palette());
    p.save();
    const int chosen = chosenOption();
    // The highlight shrinks only when the chosen option is the pill last pressed; drawLabels
    // shrinks that label with it.
    if (chosen >= 0 && chosen == pressed_) {
        const QPointF c = highlight_.center();
        p.translate(c);
        p.scale(pressScale_, pressScale_);
        p.translate(-c);
    }
    paintSoftShadow(p, highlight_, m::highlightRadius, ViewPalette::withOpacity(colors.accent, m::shadowOpacity),
                    m::shadowRadius, {0, m::shadowDrop});
    p.setPen(Qt::NoPen);
    p.setBrush(colors.accent);
    p.drawRoundedRect(highlight_, m::highlightRadius, m::highlightRadius);
    p.restore();
}

void PillGroup::drawLabels(QPainter& p) const {
    const ViewPalette colors = ViewPalette::from(palette());
    for (int i = 0; i < count(); ++i) {
        const QRectF pill = pills_[std::size_t(i)];
        p.save();
        // Whichever pill was pressed shrinks, chosen or not, and keeps its index through the
        // spring-back.
        if (i == pressed_) {
            p.translate(pill.center());
            p.scale(pressScale_, pressScale_);
            p.translate(-pill.center());
        }
        // A level of 0 draws the label in the primary colour and 1 in the colour for the
        // highlight; a slide passes through the blends between.
        const QColor color = platform::Motion::interpolate(colors.primary, colors.onAccent, labelLevel(i)).value<QColor>();
        labels_[std::size_t(i)].paint(p, pill, font(), color);
        p.restore();
    }
}

void PillGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A disabled group fades everything drawn below, the focus ring included.
    p.setOpacity(isEnabled() ? 1.0 : m::disabledOpacity);
    drawTrack(p);
    // The order matters: the highlight covers the track, and the labels are drawn over the
    // highlight.
    drawHighlight(p);
    drawLabels(p);
    // Around the track: inside it the ring would run into the highlight.
    if (hasFocus()) paintFocusRingAround(p, trackRect(), m::trackRadius, ViewPalette::from(palette()));
}

}  // namespace pelmora
