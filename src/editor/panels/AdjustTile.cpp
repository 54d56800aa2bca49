/*
 * Lays a tile's controls out in a top-aligned column below a band reserved for the painted title.
 * Motion animations ease two levels: the title's opacity for active, and the whole tile's opacity,
 * through a graphics effect, for dimmed. Each setter returns early when nothing changes and stops
 * its running animation before starting the next from the level drawn now, so reversing mid-fade
 * causes no jump.
 */
#include "editor/panels/AdjustTile.h"

#include <cmath>

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "editor/panels/PanelMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::adjust;

namespace {
QFont titleFont() { return platform::ViewFonts::system(m::titleSize); }
platform::Timing fadeTiming() { return platform::Timing::easeOut(m::fadeSeconds); }
}  // namespace

AdjustTile::AdjustTile(QString title, double width, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), column_(new QVBoxLayout(this)),
      titleHeight_(int(std::ceil(QFontMetricsF(titleFont()).height()))), titleLevel_(m::inactiveTitle),
      effect_(new QGraphicsOpacityEffect(this)) {
    setFixedWidth(int(width));
    // The top margin is the title's line height plus one row gap, so the first control sits below
    // the band that paintEvent draws the title into.
    column_->setContentsMargins(0, titleHeight_ + int(m::tileRowGap), 0, 0);
    column_->setSpacing(int(m::tileRowGap));
    column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    effect_->setOpacity(1);
    // The effect starts off at full opacity; setShownOpacity switches it on only below 1.
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
}

void AdjustTile::addControl(QWidget* control, int spaceAbove, bool stretches) {
    if (spaceAbove > 0) column_->addSpacing(spaceAbove);
    column_->addWidget(control, 0, stretches ? Qt::Alignment() : Qt::AlignLeft);
}

void AdjustTile::setActive(bool active) {
    if (active == isActive_) return;
    isActive_ = active;
    // The QPointer is null once its animation has been deleted, so only an animation that still
    // exists is stopped.
    if (titleFade_) titleFade_->stop();
    titleFade_ = platform::Motion::animate(this, titleLevel_, active ? 1.0 : m::inactiveTitle, fadeTiming(),
                                           [this](const QVariant& v) {
                                               titleLevel_ = v.toDouble();
                                               update();
                                           });
}

void AdjustTile::setDimmed(bool dimmed) {
    if (dimmed == isDimmed_) return;
    isDimmed_ = dimmed;
    if (fade_) fade_->stop();
    fade_ = platform::Motion::animate(this, opacity_, dimmed ? m::dimmedOpacity : 1.0, fadeTiming(),
                                      [this](const QVariant& v) { setShownOpacity(v.toDouble()); });
}

void AdjustTile::setShownOpacity(double opacity) {
    opacity_ = opacity;
    effect_->setOpacity(opacity);
    // Drawing through the effect only while it changes something keeps the tile crisp.
    effect_->setEnabled(opacity < 1);
}

void AdjustTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(titleFont());
    // The title is drawn in the palette's primary colour at titleLevel_ opacity, which the fade
    // moves between the inactive level and 1.
    p.setPen(platform::ViewPalette::withOpacity(platform::ViewPalette::from(palette()).primary, titleLevel_));
    p.drawText(QRectF(0, 0, width(), titleHeight_), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
}

}  // namespace pelmora
