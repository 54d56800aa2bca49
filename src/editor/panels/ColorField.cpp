/*
 * Draws the compact border-colour field and runs its choice popover. All state lives behind the
 * host's Bindings: the field reads the colour, the presented flag and the Match edge state through
 * them, writes choices back, and counts on the host to call refresh. The popover is a BoundPopover
 * whose ColorFieldChoices content is built from the bindings when it opens and kept current by
 * refresh. Its signals come back to chooseMatchEdge, chooseChip and chooseCustom, each of which
 * also closes the popover through setPresented. The static chip, name and fill helpers are shared
 * with ColorFieldChoices.
 */
#include "editor/panels/ColorField.h"

#include <cmath>

#include <QBrush>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "editor/panels/BorderColorPanel.h"
#include "editor/panels/BoundPopover.h"
#include "editor/panels/ColorFieldChoices.h"
#include "editor/panels/PanelMetrics.h"
#include "kit/HoverLift.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::colorfield;
using platform::ViewPalette;

namespace {

// Turns 8-bit channels into the unit range, so 242 becomes about 0.949.
RGBAColor chipColor(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0, 1}; }

bool channelsMatch(const RGBAColor& chip, double red, double green, double blue) {
    // Compares each channel within a tolerance rather than exactly, so a colour that went through
    // 8-bit or float conversion still matches its chip. Alpha is ignored.
    return std::abs(chip.red - red) < m::matchTolerance && std::abs(chip.green - green) < m::matchTolerance &&
           std::abs(chip.blue - blue) < m::matchTolerance;
}

QColor interfaceColor(const RGBAColor& c) {
    // Only alpha is clamped; the colour channels pass through as they are.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(std::clamp(c.alpha, 0.0, 1.0)));
}

}  // namespace

const std::vector<ColorChip>& ColorField::chips() {
    // Built on the first call, and the names are translated at that moment.
    static const std::vector<ColorChip> table{
        {tr("White"), chipColor(255, 255, 255)},     {tr("Paper"), chipColor(242, 242, 245)},
        {tr("Light grey"), chipColor(220, 220, 226)}, {tr("Grey"), chipColor(168, 168, 176)},
        {tr("Slate"), chipColor(107, 107, 115)},     {tr("Graphite"), chipColor(58, 58, 62)},
        {tr("Near black"), chipColor(28, 28, 31)},   {tr("Black"), chipColor(0, 0, 0)},
    };
    return table;
}

QString ColorField::colorName(double red, double green, double blue) {
    // The first match in table order wins, so a colour close to 242, 242, 245 is named Paper.
    for (const ColorChip& chip : chips()) {
        if (channelsMatch(chip.color, red, green, blue)) return chip.name;
    }
    return QString::asprintf("#%02X%02X%02X", RGBAColor::byteValue(red), RGBAColor::byteValue(green),
                             RGBAColor::byteValue(blue));
}

bool ColorField::isChipChosen(const ColorChip& chip, const QColor& color, bool matchesEdge) {
    // An invalid colour, such as a default-constructed QColor, chooses no chip.
    if (matchesEdge || !color.isValid()) return false;
    // Converted to RGB first, so colours given in another spec still compare channel by channel.
    const QColor rgb = color.toRgb();
    return channelsMatch(chip.color, rgb.redF(), rgb.greenF(), rgb.blueF());
}

QBrush ColorField::edgeSwatchFill(const std::optional<RGBAColor>& edgeColor, const QRectF& rect) {
    if (edgeColor) return QBrush(interfaceColor(*edgeColor));
    // While no edge colour is known, this fixed three-stop gradient stands in for it.
    QLinearGradient placeholder(rect.topLeft(), rect.bottomRight());
    placeholder.setColorAt(0, QColor::fromRgbF(0.36f, 0.42f, 0.95f));
    placeholder.setColorAt(0.5, QColor::fromRgbF(0.62f, 0.40f, 0.86f));
    placeholder.setColorAt(1, QColor::fromRgbF(0.95f, 0.62f, 0.55f));
    return QBrush(placeholder);
}

ColorField::ColorField(Bindings bindings, QWidget* parent)
    : QWidget(parent), bindings_(std::move(bindings)), lift_(new HoverLift(this)) {
    setCursor(Qt::ArrowCursor);
    setFixedHeight(int(metrics::adjust::fieldHeight));
    popover_ = std::make_unique<BoundPopover>(
        this,
        [this] {
            auto* body = new ColorFieldChoices(
                {bindings_.color(), bindings_.offersMatchEdge(), bindings_.isMatchingEdge(), edgeColor_});
            connect(body, &ColorFieldChoices::matchEdgeChosen, this, &ColorField::chooseMatchEdge);
            connect(body, &ColorFieldChoices::chipChosen, this, [this](int i) { chooseChip(chips()[std::size_t(i)]); });
            connect(body, &ColorFieldChoices::customChosen, this, &ColorField::chooseCustom);
            return body;
        },
        [this](bool presented) {
            // Writes only on a real change. When the host sets false and the close reports back,
            // nothing is echoed into setPresented.
            if (presented != bindings_.isPresented()) bindings_.setPresented(presented);
        });
}

ColorField::~ColorField() = default;

void ColorField::setEdgeColor(const std::optional<RGBAColor>& color) {
    if (color == edgeColor_) return;
    edgeColor_ = color;
    refresh();
}

void ColorField::refresh() {
    update();
    // choices() is null while the popover is closed, so the state is pushed only into open
    // content.
    if (auto* body = choices()) {
        body->setState({bindings_.color(), bindings_.offersMatchEdge(), bindings_.isMatchingEdge(), edgeColor_});
    }
    // Synced after the content is updated, so an opening popover is built from the current
    // bindings.
    popover_->sync(bindings_.isPresented());
}

ColorFieldChoices* ColorField::choices() const { return qobject_cast<ColorFieldChoices*>(popover_->content()); }

platform::Popover* ColorField::popover() const { return popover_->popover(); }

QSize ColorField::sizeHint() const { return {int(metrics::adjust::fieldHeight * 3), int(metrics::adjust::fieldHeight)}; }

void ColorField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // `sync` will not open while the field is hidden, so a flag set during that time takes effect
    // here, once the field is shown.
    popover_->sync(bindings_.isPresented());
}

void ColorField::chooseMatchEdge() {
    // Match edge is written only when it is bound; the popover closes either way.
    if (bindings_.offersMatchEdge()) bindings_.setMatchesEdge(true);
    bindings_.setPresented(false);
}

void ColorField::chooseChip(const ColorChip& chip) {
    bindings_.setColor(interfaceColor(chip.color));
    // Picking a chip turns Match edge off, so the chip's colour is what shows.
    if (bindings_.offersMatchEdge()) bindings_.setMatchesEdge(false);
    bindings_.setPresented(false);
}

void ColorField::chooseCustom() {
    // The popover is closed before the colour panel comes forward.
    bindings_.setPresented(false);
    // The callback keeps the bindings as they are now, so it outlives this field.
    BorderColorPanel::shared().show(bindings_.color(), [bindings = bindings_](const QColor& picked) {
        bindings.setColor(picked);
        // Every pick from the panel also turns Match edge off, just as a chip does.
        if (bindings.offersMatchEdge()) bindings.setMatchesEdge(false);
    });
}

QRectF ColorField::swatchRect() const {
    const double chevron = platform::Symbols::boxSize(m::chevronSize);
    // The swatch spans the width less the chevron's box and the gap. It is clamped at zero for a
    // very narrow field.
    return QRectF(0, 0, std::max(0.0, width() - m::gap - chevron), height());
}

// The press is accepted so that the matching release is delivered to this widget.
void ColorField::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ColorField::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the field counts, so dragging out before releasing cancels
    // the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Only toggles the host's flag. The popover opens or closes on the next refresh or sync.
    bindings_.setPresented(!bindings_.isPresented());
}

void ColorField::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    lift_->apply(p, QRectF(rect()));
    const QRectF swatch = swatchRect();
    p.setPen(Qt::NoPen);
    // While matching the edge, the swatch shows the edge colour or the placeholder, not the bound
    // colour.
    p.setBrush(bindings_.isMatchingEdge() ? edgeSwatchFill(edgeColor_, swatch) : QBrush(bindings_.color()));
    p.drawRoundedRect(swatch, m::swatchRadius, m::swatchRadius);
    p.setPen(QPen(ViewPalette::withOpacity(colors.primary, m::swatchBorder), 1));
    p.setBrush(Qt::NoBrush);
    // The border is inset by half a pixel so that the 1-pixel pen covers whole pixels inside the
    // fill, and the radius shrinks by the same amount.
    p.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), m::swatchRadius - 0.5, m::swatchRadius - 0.5);
    platform::SymbolStyle chevron;
    chevron.pointSize = m::chevronSize;
    chevron.weight = platform::FontWeight::semibold;
    chevron.primary = colors.secondary;
    const double side = platform::Symbols::boxSize(m::chevronSize);
    // The chevron is centred in its box at the right edge, beyond the swatch and the gap.
    platform::Symbols::draw(p, "chevron.down", QPointF(width() - side / 2, height() / 2.0), chevron);
}

}  // namespace pelmora
