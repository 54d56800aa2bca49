/*
 * Shows one button per frame style and keeps the buttons matching the model's frame choice and
 * freshly rendered thumbnails. FramePanel creates the tiles in allFrameStyles order into tiles_,
 * marks the chosen one on every settingsChanged, and hands FrameThumbnails' images to the tiles on
 * every imagesChanged. Thumbnails are first requested at the panel's first showEvent and after
 * that on each sourceChanged; a source change before the panel has appeared requests nothing. Each
 * FrameTile paints a tinted rounded well, the fitted picture inside it, the choice outline over it
 * and the caption below.
 */
#include "editor/panels/FramePanel.h"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "editor/model/EditorModel.h"
#include "editor/panels/FrameThumbnails.h"
#include "kit/ChoiceOutline.h"
#include "kit/HoverLift.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::ViewPalette;

namespace {

namespace m {
constexpr double tileGap = 8;
constexpr double captionGap = 5;
constexpr double wellWidth = 66;
constexpr double wellHeight = 46;
constexpr double wellRadius = 6;
constexpr double wellFill = 0.05;
constexpr double pictureInset = 5;
constexpr double faintOutline = 0.14;
constexpr double captionSize = 11;
}  // namespace m

}  // namespace

// ---- FrameTile ----

FrameTile::FrameTile(FrameStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style), lift_(new HoverLift(this)) {
    // Tiles take clicks only, so keyboard focus stays where it was when a frame is chosen.
    setFocusPolicy(Qt::NoFocus);
    setText(FramePanel::styleName(style));
    setToolTip(text());
    setFont(platform::ViewFonts::system(m::captionSize));
}

void FrameTile::setChosen(bool chosen) {
    if (chosen == isChosen_) return;
    isChosen_ = chosen;
    update();
}

// Takes the image by value and moves it in, so a caller passing a temporary avoids an extra copy.
void FrameTile::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

// The chosen tile's caption is semibold; sizeHint already reserves that width, so the switch of
// weight never resizes the tile.
QFont FrameTile::captionFont() const {
    return platform::ViewFonts::system(m::captionSize, isChosen_ ? platform::FontWeight::semibold
                                                                 : platform::FontWeight::regular);
}

QSize FrameTile::sizeHint() const {
    // Wide enough for the semibold caption, so choosing a tile never moves its neighbours.
    const QFontMetricsF bold(platform::ViewFonts::system(m::captionSize, platform::FontWeight::semibold));
    // A name 70 points wide in semibold makes the tile 70 wide; any shorter name leaves it at the
    // well's 66.
    const double width = std::max(m::wellWidth, std::ceil(bold.horizontalAdvance(text())));
    return {int(width), int(std::ceil(m::wellHeight + m::captionGap + bold.height()))};
}

QRectF FrameTile::wellRect() const {
    return {(width() - m::wellWidth) / 2, 0, m::wellWidth, m::wellHeight};
}

QRectF FrameTile::pictureRect() const {
    // A null or empty picture yields an empty rect, and paintEvent skips drawing it.
    if (picture_.isNull() || picture_.width() < 1 || picture_.height() < 1) return {};
    const QRectF room = wellRect().adjusted(m::pictureInset, m::pictureInset, -m::pictureInset, -m::pictureInset);
    // One image pixel is one point, scaled down to fit, aspect kept.
    const double factor = std::min(room.width() / picture_.width(), room.height() / picture_.height());
    const QSizeF size(picture_.width() * factor, picture_.height() * factor);
    return {room.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

void FrameTile::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The lift is applied before anything is drawn, so well, picture, outline and caption all move
    // together.
    lift_->apply(p, QRectF(rect()));

    const QRectF well = wellRect();
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::withOpacity(colors.primary, m::wellFill));
    p.drawRoundedRect(well, m::wellRadius, m::wellRadius);
    if (!picture_.isNull()) p.drawImage(pictureRect(), picture_);
    // Drawn after the picture so the outline sits on top of its edges.
    ChoiceOutline{isChosen_, m::wellRadius, m::faintOutline}.paint(p, well, colors);

    p.setFont(captionFont());
    p.setPen(isChosen_ ? colors.accentText : colors.primary);
    // The caption takes the full width below the well plus its gap, and is centred in it.
    const QRectF caption(0, well.bottom() + m::captionGap, width(), height() - well.bottom() - m::captionGap);
    p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}

// ---- FramePanel ----

FramePanel::FramePanel(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), thumbnails_(new FrameThumbnails(model.thumbnailRunner(), this)) {
    setFont(platform::ViewFonts::system(12));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(m::tileGap));
    // Each tile is stored at the index size_t(style), the same index tile() reads back.
    for (const FrameStyle style : allFrameStyles) {
        auto* tile = new FrameTile(style, this);
        tiles_[std::size_t(style)] = tile;
        row->addWidget(tile, 0, Qt::AlignVCenter);
        connect(tile, &QAbstractButton::clicked, this, [this, style] { model_.chooseFrame(style); });
    }
    connect(&model_, &EditorModel::settingsChanged, this, &FramePanel::showChoice);
    connect(&model_, &EditorModel::sourceChanged, this, [this] {
        // Before the first show a new shot is ignored, since the first showEvent renders whatever
        // shot is current then.
        if (hasAppeared_) refreshThumbnails();
    });
    connect(thumbnails_, &FrameThumbnails::imagesChanged, this, &FramePanel::showPictures);
    showChoice();
}

QString FramePanel::styleName(FrameStyle style) {
    switch (style) {
    case FrameStyle::none: return tr("None");
    case FrameStyle::window: return tr("Window");
    case FrameStyle::browser: return tr("Browser");
    case FrameStyle::stack: return tr("Stack");
    case FrameStyle::glass: return tr("Glass");
    }
    return {};
}

void FramePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts rendering; later shows rely on sourceChanged having kept the
    // pictures current.
    if (hasAppeared_) return;
    hasAppeared_ = true;
    refreshThumbnails();
}

// A refresh cancels any earlier job and empties the images at once, so the tiles go bare until the
// new pictures arrive.
void FramePanel::refreshThumbnails() {
    // Without a shot the tiles keep whatever they show.
    if (const auto& shot = model_.source()) thumbnails_->refresh(*shot);
}

void FramePanel::showChoice() {
    // Each tile compares its own style with the model's frame, so a single tile is chosen when the
    // frame is one of the styles.
    for (FrameTile* tile : tiles_) tile->setChosen(tile->style() == model_.settings().frame);
}

void FramePanel::showPictures() {
    const auto& images = thumbnails_->images();
    for (FrameTile* tile : tiles_) {
        const auto found = images.find(tile->style());
        // A style missing from the images gets a null image and shows the bare well, both right
        // after a refresh empties the map and when that style's drawing failed.
        tile->setPicture(found == images.end() ? QImage() : found->second.qImage());
    }
}

}  // namespace pelmora
