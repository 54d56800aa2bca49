/*
 * Paints the body of the border colour popover and turns clicks and hovers on it into signals. All
 * geometry comes from layoutParts, which stacks the title, the optional Match edge row with its
 * divider, the chip grid, a second divider and the Custom button from the top down. Painting, hit
 * testing, tooltips and the button's placement each call it again, so they always agree with the
 * current State. Only the Custom button is a child widget; everything else is painted. ColorField
 * listens to the three signals and feeds new State back through setState.
 */
#include "editor/panels/ColorFieldChoices.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "editor/panels/PanelButtons.h"
#include "editor/panels/PanelMetrics.h"
#include "kit/ChoiceOutline.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::colorfield;
using platform::ViewPalette;

namespace {

QString matchEdgeHelp() {
    return ColorFieldChoices::tr(
        "Fills the border with your screenshot's own edge, so the picture seems to carry on outward. "
        "A busy edge gets its average colour instead.");
}

// The grid's width is the chips across one row plus the gaps between them.
double chipGridWidth() { return m::columns * m::chip + (m::columns - 1) * m::chipGap; }

// Rounds up so a partial last row still counts: 8 chips in 3 columns make 3 rows.
int chipRows() { return int((ColorField::chips().size() + m::columns - 1) / m::columns); }

}  // namespace

ColorFieldChoices::ColorFieldChoices(State state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)),
      custom_(new LeadingBarButton(BarButton::Role::mode, SymbolLabel{"eyedropper.halffull", tr("Custom…")}, this)) {
    custom_->setFont(platform::ViewFonts::system(m::textSize));
    connect(custom_, &QAbstractButton::clicked, this, &ColorFieldChoices::customChosen);
    setMouseTracking(true);
    // The widget starts at its preferred size.
    resize(sizeHint());
}

void ColorFieldChoices::setState(State state) {
    state_ = std::move(state);
    // updateGeometry is called because showing or hiding the Match edge row changes the preferred
    // height.
    updateGeometry();
    update();
}

ColorFieldChoices::Layout ColorFieldChoices::layoutParts() const {
    Layout l;
    l.titleTop = m::padding;
    // Rounded up so the rows below start on a whole pixel.
    l.titleHeight = std::ceil(QFontMetricsF(platform::ViewFonts::system(m::titleSize, platform::FontWeight::medium)).height());
    double y = l.titleTop + l.titleHeight + m::itemGap;
    // When Match edge is offered, everything below moves down by one chip row, a 1-pixel divider
    // and two item gaps. Otherwise matchTop and firstDivider are left unset, and both are read
    // only behind an offersMatchEdge check.
    if (state_.offersMatchEdge) {
        l.matchTop = y;
        y += m::chip + m::itemGap;
        l.firstDivider = y;
        y += 1 + m::itemGap;
    }
    l.chipsTop = y;
    // The grid's height is its rows of chips plus the gaps between them, so 2 rows take two chips
    // and one gap, followed by an item gap.
    y += chipRows() * m::chip + (chipRows() - 1) * m::chipGap + m::itemGap;
    l.secondDivider = y;
    y += 1 + m::itemGap;
    l.customTop = y;
    // The Custom row takes its height from the button's own hint.
    y += custom_->sizeHint().height() + m::padding;
    l.height = y;
    return l;
}

QSize ColorFieldChoices::sizeHint() const { return {int(m::width), int(std::ceil(layoutParts().height))}; }

void ColorFieldChoices::resizeEvent(QResizeEvent*) {
    const Layout l = layoutParts();
    // Places the Custom button across the content width at customTop, at its hinted height.
    custom_->setGeometry(int(m::padding), int(l.customTop), int(m::width - 2 * m::padding), custom_->sizeHint().height());
}

QRectF ColorFieldChoices::matchEdgeRowRect() const {
    // When no Match edge row is offered this returns an empty rectangle, which contains no point,
    // so clicks and tooltips pass it by.
    if (!state_.offersMatchEdge) return {};
    return QRectF(m::padding, layoutParts().matchTop, m::width - 2 * m::padding, m::chip);
}

QRectF ColorFieldChoices::chipRect(int index) const {
    // The grid is centred horizontally within the padded width.
    const double left = m::padding + (m::width - 2 * m::padding - chipGridWidth()) / 2;
    // Chips fill row by row, left to right.
    const int column = index % m::columns;
    const int row = index / m::columns;
    return QRectF(left + column * (m::chip + m::chipGap), layoutParts().chipsTop + row * (m::chip + m::chipGap), m::chip,
                  m::chip);
}

void ColorFieldChoices::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // The Match edge row is tested first, then each chip. A click on the title, a divider or a gap
    // does nothing, and the Custom button handles its own clicks.
    if (matchEdgeRowRect().contains(at)) {
        emit matchEdgeChosen();
        return;
    }
    for (int i = 0; i < int(ColorField::chips().size()); ++i) {
        if (chipRect(i).contains(at)) {
            emit chipChosen(i);
            return;
        }
    }
}

bool ColorFieldChoices::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        // If a chip also contained the point, its name would replace this text.
        if (matchEdgeRowRect().contains(help->pos())) text = matchEdgeHelp();
        for (int i = 0; i < int(ColorField::chips().size()); ++i) {
            if (chipRect(i).contains(help->pos())) text = ColorField::chips()[std::size_t(i)].name;
        }
        // With nothing under the pointer, any tooltip is hidden and the event ignored, yet true is
        // still returned so QWidget does not handle it as well.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ColorFieldChoices::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const Layout l = layoutParts();
    drawTitle(p, l);
    // Drawn in layout order; the Custom button paints itself.
    if (state_.offersMatchEdge) {
        drawMatchEdgeRow(p);
        drawDivider(p, l.firstDivider);
    }
    drawChips(p);
    drawDivider(p, l.secondDivider);
}

void ColorFieldChoices::drawTitle(QPainter& p, const Layout& l) const {
    const ViewPalette colors = ViewPalette::from(palette());
    p.setFont(platform::ViewFonts::system(m::titleSize, platform::FontWeight::medium));
    p.setPen(colors.secondary);
    p.drawText(QRectF(m::padding, l.titleTop, m::width - 2 * m::padding, l.titleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, tr("Border colour"));
}

void ColorFieldChoices::drawMatchEdgeRow(QPainter& p) const {
    const ViewPalette colors = ViewPalette::from(palette());
    const QRectF row = matchEdgeRowRect();
    const QRectF swatch(row.left(), row.top(), m::chip, m::chip);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorField::edgeSwatchFill(state_.edgeColor, swatch));
    p.drawRoundedRect(swatch, m::chipRadius, m::chipRadius);
    // Outlined as chosen while the state says the edge is matched.
    ChoiceOutline{state_.matchesEdge, m::chipRadius, m::faintOpacity}.paint(p, swatch, colors);
    p.setFont(platform::ViewFonts::system(m::textSize));
    p.setPen(colors.primary);
    const double textLeft = swatch.right() + m::rowGap;
    p.drawText(QRectF(textLeft, row.top(), row.right() - textLeft, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Match edge"));
}

void ColorFieldChoices::drawChips(QPainter& p) const {
    const ViewPalette colors = ViewPalette::from(palette());
    const auto& chips = ColorField::chips();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const QRectF chip = chipRect(int(i));
        const RGBAColor& c = chips[i].color;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
        p.drawRoundedRect(chip, m::chipRadius, m::chipRadius);
        // A chip shows as chosen by a tolerance match against the state's colour, and never while
        // Match edge is on.
        const bool chosen = ColorField::isChipChosen(chips[i], state_.color, state_.matchesEdge);
        ChoiceOutline{chosen, m::chipRadius, m::faintOpacity}.paint(p, chip, colors);
    }
}

void ColorFieldChoices::drawDivider(QPainter& p, double y) const {
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::from(palette()).separator);
    // Each divider is a 1-pixel-high filled rectangle in the separator colour, across the padded
    // width, at the y that layoutParts gave it.
    p.drawRect(QRectF(m::padding, y, m::width - 2 * m::padding, 1));
}

}  // namespace pelmora
