/*
 * Sizes, hit-tests and paints the dashed add button. The face is a rectangle of the given size,
 * inset by the tile margin. sizeHint adds that margin on both sides, and hitButton accepts only
 * presses on the face. paintEvent applies the hover lift, strokes a dashed rounded outline inside
 * the face, and then draws the plus, with the optional text centred together with it as one group.
 */
#include "editor/panels/DashedAddButton.h"

#include <cmath>

#include <QPainter>
#include <QPen>

#include "editor/panels/LooksMetrics.h"
#include "kit/HoverLift.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::looks;
using platform::FontWeight;
using platform::ViewPalette;

namespace {
// This limit applies to the mitered joins of the dashed outline.
constexpr double miterLimit = 10;
}  // namespace

DashedAddButton::DashedAddButton(double faceWidth, double faceHeight, const QString& label, QWidget* parent)
    : QAbstractButton(parent), faceWidth_(faceWidth), faceHeight_(faceHeight), lift_(new HoverLift(this)) {
    setText(label);
    // With a text the symbol stands at medium weight beside it; alone it is a little bolder.
    setFont(platform::ViewFonts::system(m::row::labelSize, label.isEmpty() ? FontWeight::semibold : FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

// The face sits one margin in from the widget's corner, which leaves the lift room all round.
QRectF DashedAddButton::faceRect() const { return {m::tile::margin, m::tile::margin, faceWidth_, faceHeight_}; }

QSize DashedAddButton::sizeHint() const {
    // The size is rounded up so a fractional face is never clipped. Example: a face 40.5 wide with
    // a margin of 4 gives 48.5, which becomes 49.
    return {int(std::ceil(faceWidth_ + 2 * m::tile::margin)), int(std::ceil(faceHeight_ + 2 * m::tile::margin))};
}

// Presses in the margin around the face do not count as clicks.
bool DashedAddButton::hitButton(const QPoint& position) const { return faceRect().contains(QPointF(position)); }

void DashedAddButton::paintEvent(QPaintEvent*) {
    const auto colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF face = faceRect();
    lift_->apply(p, face);

    // Stroked inside the edge: the path runs half a line in.
    const double half = m::row::dashWidth / 2;
    QPen pen(ViewPalette::withOpacity(colors.primary, m::row::dashOpacity), m::row::dashWidth);
    // Qt measures dash lengths in pen widths, so each length in points is divided by the width.
    // Example: an on-length of 4 with a width of 1.5 becomes 2.67 widths, which is 4 points on
    // screen.
    pen.setDashPattern({m::row::dashOn / m::row::dashWidth, m::row::dashOff / m::row::dashWidth});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(miterLimit);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The radius is reduced by half a line as well, so the outer edge of the stroke follows the
    // tile's full radius.
    p.drawRoundedRect(face.adjusted(half, half, -half, -half), m::tile::radius - half, m::tile::radius - half);
    drawLabel(p, face);
}

void DashedAddButton::drawLabel(QPainter& p, const QRectF& face) const {
    const auto colors = ViewPalette::from(palette());
    platform::SymbolStyle symbol;
    symbol.pointSize = m::row::labelSize;
    symbol.weight = text().isEmpty() ? FontWeight::semibold : FontWeight::medium;
    symbol.primary = colors.secondary;
    // The symbol's box side is what the centring below reserves for the plus.
    const double side = platform::Symbols::boxSize(m::row::labelSize);
    if (text().isEmpty()) {
        platform::Symbols::draw(p, "plus", face.center(), symbol);
        return;
    }
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    // The group is the symbol box, the gap and the text, centred on the face. Example: with a
    // centre of 50, a side of 12, a gap of 4 and text 30 wide, the group is 46 wide and starts at
    // 27.
    const double left = face.center().x() - (side + m::row::labelGap + textWidth) / 2;
    // The plus is drawn at the middle of its own box.
    platform::Symbols::draw(p, "plus", QPointF(left + side / 2, face.center().y()), symbol);
    p.setFont(font());
    p.setPen(colors.secondary);
    // One extra point of width keeps rounding from clipping the last glyph.
    const QRectF textRect(left + side + m::row::labelGap, face.top(), textWidth + 1, face.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace pelmora
