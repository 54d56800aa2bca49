/*
 * Shows the editor's shortcuts as a card of titled groups in columns, centred on a dimmed
 * backdrop. table() holds the data. cardSize() measures it with the same fonts and steps that
 * layoutParts() uses to place titles, rows and key runs. layoutParts() runs once in the
 * constructor and stores everything relative to the card's top-left corner. Only the card's own
 * position is worked out again at each paint, so resizing needs nothing but a repaint. A left
 * press and release that both land outside the card call onClose.
 */
#include "editor/window/ShortcutsOverlay.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/window/OverlayMetrics.h"
#include "kit/SoftShadow.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = overlay::shortcuts;
using platform::FontWeight;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// Keys equal to this dash are drawn as secondary text between key caps, not as a cap of their own.
const std::string dash = "\u2013";

// Translations are looked up under the ShortcutsOverlay context.
QString text(const char* english) { return QCoreApplication::translate("ShortcutsOverlay", english); }
QString translated(const std::string& english) { return text(english.c_str()); }

QFont titleFont() { return ViewFonts::system(m::titleSize, FontWeight::semibold); }
QFont groupTitleFont() {
    QFont font = ViewFonts::system(m::groupTitleSize, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m::groupTitleTracking);
    return font;
}
QFont actionFont() { return ViewFonts::system(m::actionSize); }

// Heights are rounded up so stacked rows stay on whole pixels.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

InlineRun keysRun(const std::vector<std::string>& keys) {
    std::vector<InlinePart> parts;
    for (const std::string& key : keys)
        parts.push_back(key == dash ? InlinePart::secondary(QString::fromStdString(key)) : InlinePart::key(key));
    // Every keys run shares one font and spacing, so all rows measure alike.
    return InlineRun(std::move(parts), ViewFonts::system(m::dashSize), m::keySpacing);
}

InlineRun closeHintRun() {
    return InlineRun({InlinePart::key("esc"), InlinePart::secondary(text("to close"))}, ViewFonts::system(m::rowFontSize),
                     m::titleRowSpacing);
}

// The title row is as tall as the taller of the title line and the close hint.
double titleRowHeight() { return std::max(lineHeight(titleFont()), closeHintRun().size().height()); }

}  // namespace

// Two columns of groups. Keys are listed in drawn order, and titles and actions stay in English
// here and are translated at layout.
std::vector<ShortcutsOverlay::Column> ShortcutsOverlay::table() {
    const std::string cmd = "\u2318";
    const std::string shift = "\u21e7";
    return {
        {
            {"Looks & tools",
             {{{"space"}, "Next look"},
              {{shift, "space"}, "Previous look"},
              {{cmd, "L"}, "Save style to reuse"},
              {{"1", dash, "6"}, "Switch tool"},
              {{"D"}, "3D on or off"},
              {{"esc"}, "Back out"},
              {{"?"}, "This list"}}},
            {"Edit", {{{cmd, "Z"}, "Undo"}, {{shift, cmd, "Z"}, "Redo"}, {{cmd, "R"}, "Reset"}}},
        },
        {
            {"Angle", {{{"click"}, "Tilt by hand"}, {{"return"}, "Keep angle"}, {{"M"}, "Auto or Manual"}}},
            {"In and out",
             {{{cmd, "C"}, "Copy image"},
              {{cmd, "E"}, "Export"},
              {{cmd, "S"}, "Quick save"},
              {{cmd, "O"}, "Open"},
              {{cmd, "V"}, "Paste"},
              {{"\u232b"}, "Clear"},
              {{cmd, "W"}, "Close"}}},
        },
    };
}

ShortcutsOverlay::ShortcutsOverlay(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), columns_(table()) {
    layoutParts();
}

// Works from table(), which is also what the constructor stores in columns_. Each height step must
// mirror layoutParts: group spacing between groups, a group title line, then row spacing plus row
// height for each row. With two columns, the width is twice the padding, plus two column widths,
// plus one column gap.
QSizeF ShortcutsOverlay::cardSize() {
    const std::vector<Column> columns = table();
    const double rowsTop = m::cardPadding + titleRowHeight() + m::cardSpacing;
    double tallest = 0;
    for (const Column& column : columns) {
        double height = 0;
        for (std::size_t g = 0; g < column.size(); ++g) {
            if (g > 0) height += m::groupSpacing;
            height += lineHeight(groupTitleFont());
            for (const Shortcut& shortcut : column[g].shortcuts)
                height += m::rowSpacing + std::max(lineHeight(actionFont()), keysRun(shortcut.keys).size().height());
        }
        tallest = std::max(tallest, height);
    }
    const double width = 2 * m::cardPadding + columns.size() * m::columnWidth + (columns.size() - 1) * m::columnSpacing;
    return {width, rowsTop + tallest + m::cardPadding};
}

// Leaves 80 pixels around the card, 40 on each side, for the backdrop.
QSize ShortcutsOverlay::sizeHint() const { return cardSize().toSize() + QSize(80, 80); }

QRectF ShortcutsOverlay::cardRect() const {
    const QSizeF size = cardSize();
    // Rounded so the card sits on whole pixels. In a widget smaller than the card, the origin goes
    // negative.
    return {QPointF(std::round((width() - size.width()) / 2), std::round((height() - size.height()) / 2)), size};
}

// Layouts are card-relative and cardRect is computed at paint time, so a repaint is enough.
void ShortcutsOverlay::resizeEvent(QResizeEvent*) { update(); }

void ShortcutsOverlay::layoutParts() {
    const QSizeF card = cardSize();
    const double titleHeight = titleRowHeight();
    titleRect_ = QRectF(m::cardPadding, m::cardPadding, card.width() - 2 * m::cardPadding, titleHeight);
    closeHint_ = closeHintRun();
    // The close hint is right-aligned in the title row and centred vertically in it, rounded to a
    // whole pixel.
    closeHintOrigin_ = QPointF(titleRect_.right() - closeHint_.size().width(),
                               titleRect_.top() + std::round((titleHeight - closeHint_.size().height()) / 2));

    groups_.clear();
    const double rowsTop = m::cardPadding + titleHeight + m::cardSpacing;
    const QFontMetricsF actionMetrics(actionFont());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // Columns start after the padding, each one column width plus one gap further right.
        const double left = m::cardPadding + c * (m::columnWidth + m::columnSpacing);
        double y = rowsTop;
        for (std::size_t g = 0; g < columns_[c].size(); ++g) {
            const Group& group = columns_[c][g];
            if (g > 0) y += m::groupSpacing;
            GroupLayout layout;
            layout.title = translated(group.title).toUpper();
            layout.titleRect = QRectF(left, y, m::columnWidth, lineHeight(groupTitleFont()));
            y += layout.titleRect.height();
            for (const Shortcut& shortcut : group.shortcuts) {
                y += m::rowSpacing;
                RowLayout row;
                row.keys = keysRun(shortcut.keys);
                const double height = std::max(lineHeight(actionFont()), row.keys.size().height());
                // The action gets what is left of the column after its keys and the gap. The
                // action text is cut to fit this width.
                const double room = m::columnWidth - row.keys.size().width() - m::actionKeysSpacing;
                // One line: a long action is cut short rather than wrapped.
                row.action = actionMetrics.elidedText(translated(shortcut.action), Qt::ElideRight, room);
                row.actionRect = QRectF(left, y, room, height);
                // Keys are right-aligned in the column and centred vertically in the row's height.
                row.keysOrigin = QPointF(left + m::columnWidth - row.keys.size().width(),
                                         y + std::round((height - row.keys.size().height()) / 2));
                layout.rows.push_back(std::move(row));
                y += height;
            }
            groups_.push_back(std::move(layout));
        }
    }
}

void ShortcutsOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The backdrop dims the whole widget, not just the area outside the card.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(m::backdropOpacity)));
    drawCard(p);
}

void ShortcutsOverlay::drawCard(QPainter& p) const {
    const auto colors = ViewPalette::from(palette());
    const QRectF card = cardRect();
    // The shadow comes first so the card covers its inner part.
    drawSoftShadow(p, card, m::cardRadius, m::shadowOpacity, m::shadowBlur, m::shadowDrop);
    // The material is translucent: over the shadow it would show it, so the card first
    // covers its own area in the window colour.
    QPainterPath shape;
    shape.addRoundedRect(card, m::cardRadius, m::cardRadius);
    p.fillPath(shape, colors.windowBackground);
    colors.paintMaterial(p, card, m::cardRadius);
    QPainterPath edge;
    // A half-pixel inset puts the 1-pixel border on whole pixels.
    edge.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), m::cardRadius - 0.5, m::cardRadius - 0.5);
    p.strokePath(edge, QPen(ViewPalette::withOpacity(colors.primary, m::cardBorderOpacity), 1));

    p.save();
    // Stored layouts are relative to the card, so the painter moves to the card's corner for them.
    p.translate(card.topLeft());
    p.setFont(titleFont());
    p.setPen(colors.primary);
    p.drawText(titleRect_, Qt::AlignLeft | Qt::AlignVCenter, text("Keyboard shortcuts"));
    closeHint_.draw(p, closeHintOrigin_, colors, colors.primary);
    for (const GroupLayout& group : groups_) {
        p.setFont(groupTitleFont());
        p.setPen(colors.secondary);
        p.drawText(group.titleRect, Qt::AlignLeft | Qt::AlignVCenter, group.title);
        p.setFont(actionFont());
        for (const RowLayout& row : group.rows) {
            // Font and pen are set again for every row, so a row's text does not depend on what
            // the previous key run left on the painter.
            p.setFont(actionFont());
            p.setPen(colors.primary);
            p.drawText(row.actionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.action);
            row.keys.draw(p, row.keysOrigin, colors, colors.primary);
        }
    }
    p.restore();
}

void ShortcutsOverlay::mousePressEvent(QMouseEvent* event) {
    // Only a left press outside the card arms a close.
    pressedBackdrop_ = event->button() == Qt::LeftButton && !cardRect().contains(event->position());
}

void ShortcutsOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must be outside the card, so a press on the card never closes the
    // overlay, wherever the release lands.
    const bool clicked =
        pressedBackdrop_ && event->button() == Qt::LeftButton && !cardRect().contains(event->position());
    pressedBackdrop_ = false;
    if (clicked && onClose_) onClose_();
}

}  // namespace pelmora
