/*
 * A clickable swatch for one backdrop preset that keeps itself in step with EditorModel. It draws
 * the swatch through BackdropSwatch::paint, clipped to a rounded rectangle, and lays a choice
 * outline over it. The widget is larger than its swatch by liftRoom on each side to make space for
 * the hover lift, yet clicks count only on the swatch itself. Model signals call refreshChosen,
 * which may spring the growth factor. For a preset without a fixed backdrop they also call
 * refreshBackdrop, which matches a backdrop to the current source.
 */
#include "editor/panels/BackdropSwatchButton.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "editor/model/EditorModel.h"
#include "editor/panels/BackdropSwatch.h"
#include "editor/panels/PanelMetrics.h"
#include "kit/ChoiceOutline.h"
#include "kit/HoverLift.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "render/ScreenshotSample.h"

namespace pelmora {

namespace m = metrics::swatch;

BackdropSwatchButton::BackdropSwatchButton(EditorModel& model, BackgroundPreset preset, QSizeF size,
                                           double cornerRadius, bool growsWhenChosen, QWidget* parent)
    : QAbstractButton(parent), model_(model), preset_(std::move(preset)), size_(size), cornerRadius_(cornerRadius),
      growsWhenChosen_(growsWhenChosen), lift_(new HoverLift(this)) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString::fromStdString(preset_.name));
    setAccessibleName(QString::fromStdString(preset_.name));
    // shown_ has to be filled before the first paint.
    refreshBackdrop();
    // Seeded from the model, so refreshChosen only reacts to a real change, and a button made
    // while chosen starts at full growth without animating.
    wasChosen_ = isChosen();
    growth_ = growsWhenChosen_ && wasChosen_ ? m::chosenScale : 1.0;
    // The click passes the preset's row in the full table; what the model does with it is up to
    // the model.
    connect(this, &QAbstractButton::clicked, this, [this] { model_.chooseBackdrop(position()); });
    connect(&model_, &EditorModel::backgroundPresetIndexChanged, this, &BackdropSwatchButton::refreshChosen);
    connect(&model_, &EditorModel::backgroundPinnedChanged, this, &BackdropSwatchButton::refreshChosen);
    // Only a preset without a fixed backdrop depends on the source, so only such a button listens
    // for sourceChanged.
    if (!preset_.background) connect(&model_, &EditorModel::sourceChanged, this, &BackdropSwatchButton::refreshBackdrop);
}

qint64 BackdropSwatchButton::position() const {
    const auto& all = BackgroundPreset::all();
    // A linear lookup by id, run on every call; isChosen, and through it paintEvent, repeat it. An
    // id that is not in the table gives 0, the first row.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == preset_.id) return qint64(i);
    }
    return 0;
}

bool BackdropSwatchButton::isChosen() const {
    // The button counts as chosen only while the model has its backdrop pinned. A matching index
    // alone is not enough.
    return model_.backgroundPinned() && model_.backgroundPresetIndex() == position();
}

int BackdropSwatchButton::liftRoom() { return int(m::liftRoom); }

QSize BackdropSwatchButton::sizeHint() const {
    // Rounded up so a fractional swatch always fits. A swatch 27.5 wide with room 3 gives a hint
    // of 28 + 6 = 34.
    return {int(std::ceil(size_.width())) + 2 * liftRoom(), int(std::ceil(size_.height())) + 2 * liftRoom()};
}

QRectF BackdropSwatchButton::swatchRect() const {
    const QPointF centre = QRectF(rect()).center();
    // Centred in whatever size the layout gives the button.
    return QRectF(centre.x() - size_.width() / 2, centre.y() - size_.height() / 2, size_.width(), size_.height());
}

bool BackdropSwatchButton::hitButton(const QPoint& position) const {
    // Adding half a pixel tests the pixel's centre against the fractional rectangle, so an edge
    // pixel counts only when its centre lies inside.
    return swatchRect().contains(QPointF(position) + QPointF(0.5, 0.5));
}

void BackdropSwatchButton::refreshBackdrop() {
    if (preset_.background) {
        shown_ = *preset_.background;
    } else {
        const auto& source = model_.source();
        // With no source loaded, the standard backdrop is shown.
        shown_ = source ? matchedBackdrop(*source) : Background::standard();
    }
    update();
}

void BackdropSwatchButton::refreshChosen() {
    const bool chosen = isChosen();
    // Signals that leave the chosen state unchanged, such as an index change while unpinned,
    // neither restart the spring nor repaint.
    if (chosen == wasChosen_) return;
    wasChosen_ = chosen;
    if (growsWhenChosen_) {
        // The running spring is stopped so that two animations never write growth_. The new spring
        // starts from the current growth_, so a reversal halfway through continues smoothly.
        // spring_ is a QPointer, so it reads null once the animation object is gone.
        if (spring_) spring_->stop();
        const platform::Timing timing = platform::Timing::springy({m::growResponse, m::growDamping});
        spring_ = platform::Motion::animate(this, growth_, chosen ? m::chosenScale : 1.0, timing,
                                            [this](const QVariant& v) {
                                                growth_ = v.toDouble();
                                                update();
                                            });
    }
    // Needed even without growth, because paintEvent draws the outline from isChosen().
    update();
}

void BackdropSwatchButton::paintEvent(QPaintEvent*) {
    const auto colors = platform::ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch = swatchRect();
    lift_->apply(p, swatch);
    // The lift is applied first, then the growth scale about the swatch's centre, so the swatch
    // grows in place rather than from the widget's corner.
    p.translate(swatch.center());
    p.scale(growth_, growth_);
    p.translate(-swatch.center());
    QPainterPath shape;
    shape.addRoundedRect(swatch, cornerRadius_, cornerRadius_);
    // The clip is limited to the fill. The outline is drawn after restore, so it is not cut off by
    // the rounded shape.
    p.save();
    p.setClipPath(shape);
    BackdropSwatch::paint(p, swatch, shown_);
    p.restore();
    ChoiceOutline{isChosen(), cornerRadius_, m::faintOpacity}.paint(p, swatch, colors);
}

}  // namespace pelmora
