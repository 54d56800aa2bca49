/*
 * Draws one look's tile as a button: the thumbnail picture cropped to fill a rounded rectangle, or
 * a faint placeholder, with an outline that cross-fades between its plain and chosen forms.
 * setChosen starts a spring that drives chosenLevel_, which paintEvent reads to scale the tile
 * about its centre and to set the outline blend. The hover lift is applied before that scale.
 * paintTile takes everything it needs as arguments, so the drawing can run without a widget.
 */
#include "editor/panels/LookTile.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "editor/panels/LooksMetrics.h"
#include "kit/ChoiceOutline.h"
#include "kit/HoverLift.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "render/LookThumbnails.h"

namespace pelmora {

namespace m = metrics::looks::tile;
using platform::ViewPalette;

namespace {

// The part of a picture of `size` that fills a target of `aspect` without distortion: its
// middle, cut at the sides or at top and bottom.
QRectF fillingPart(const QSizeF& size, double aspect) {
    // An empty picture, or an aspect that is zero, negative or NaN, gives the whole picture
    // uncropped.
    if (size.isEmpty() || !(aspect > 0)) return QRectF(QPointF(0, 0), size);
    // A picture wider than the target loses its sides. For example, 200×100 into 44:30 (about
    // 1.467) keeps a width of 146.7 starting at x 26.7.
    if (size.width() / size.height() > aspect) {
        const double width = size.height() * aspect;
        return {(size.width() - width) / 2, 0, width, size.height()};
    }
    const double height = size.width() / aspect;
    return {0, (size.height() - height) / 2, size.width(), height};
}

}  // namespace

LookTile::LookTile(LookThumbnails& thumbnails, std::string lookID, QWidget* parent)
    : QAbstractButton(parent), thumbnails_(thumbnails), lookID_(std::move(lookID)), lift_(new HoverLift(this)) {
    // The fixed policy keeps the layout at sizeHint, so the lift margin around the face is always
    // there.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // A new picture, or none any more, shows at once: no animation for the picture alone.
    connect(&thumbnails_, &LookThumbnails::imagesChanged, this, qOverload<>(&QWidget::update));
}

void LookTile::setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    // The new spring starts from the current chosenLevel_, so a reversal partway through carries
    // on from where the tile is rather than jumping.
    if (spring_) spring_->stop();
    spring_ = platform::Motion::animate(this, chosenLevel_, chosen ? 1.0 : 0.0, platform::Timing::springy(m::chosenSpring),
                                        [this](const QVariant& v) {
                                            chosenLevel_ = v.toDouble();
                                            update();
                                        });
}

// Only whether an entry exists for this look ID is checked; the image itself is not examined.
bool LookTile::showsPicture() const { return thumbnails_.images().count(lookID_) > 0; }

QRectF LookTile::tileRect() const { return {m::margin, m::margin, m::width, m::height}; }

QSize LookTile::sizeHint() const {
    // At the panel's numbers this gives 44 + 6 by 30 + 6, so 50×36.
    return {int(std::ceil(m::width + 2 * m::margin)), int(std::ceil(m::height + 2 * m::margin))};
}

// Presses in the margin outside the face do not count as clicks.
bool LookTile::hitButton(const QPoint& position) const { return tileRect().contains(QPointF(position)); }

void LookTile::paintTile(QPainter& painter, const QRectF& rect, const QImage* picture, double chosenLevel,
                         const ViewPalette& colors) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(rect, m::radius, m::radius);
    // The inner save limits the clip to the fill, so the outlines can draw beyond the rounded
    // shape.
    painter.save();
    painter.setClipPath(shape);
    if (picture && !picture->isNull()) {
        painter.drawImage(rect, *picture, fillingPart(picture->size(), rect.width() / rect.height()));
    } else {
        painter.fillRect(rect, ViewPalette::withOpacity(colors.primary, m::placeholderFill));
    }
    painter.restore();

    // The outlines cross-fade while the tile becomes chosen or stops being chosen.
    const double chosen = std::clamp(chosenLevel, 0.0, 1.0);
    // The spring may overshoot, so the level is clamped for the two opacities. At 0.3 the plain
    // outline draws at 0.7 and the chosen one at 0.3.
    if (chosen < 1) {
        painter.setOpacity(1 - chosen);
        ChoiceOutline{false, m::radius, m::faintOutline}.paint(painter, rect, colors);
    }
    if (chosen > 0) {
        painter.setOpacity(chosen);
        ChoiceOutline{true, m::radius, m::faintOutline}.paint(painter, rect, colors);
    }
    painter.restore();
}

void LookTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF tile = tileRect();
    lift_->apply(p, tile);
    // This uses the level unclamped, so an overshoot grows the tile slightly past chosenScale. At
    // level 1 that is 1.04, which adds 0.88 on each side of a 44-wide face.
    const double grown = 1 + (m::chosenScale - 1) * chosenLevel_;
    p.translate(tile.center());
    p.scale(grown, grown);
    p.translate(-tile.center());
    const auto& images = thumbnails_.images();
    const auto found = images.find(lookID_);
    // The pointer refers into the thumbnails' map and is used only during this paint.
    const QImage* picture = found != images.end() ? &found->second.qImage() : nullptr;
    paintTile(p, tile, picture, chosenLevel_, ViewPalette::from(palette()));
}

}  // namespace pelmora
