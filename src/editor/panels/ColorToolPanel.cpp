/*
 * Builds the colour tool's strip: the featured backdrop swatches from presets(density), a spaced
 * divider wherever the preset family changes, the chevron, and the hint line at densities other
 * than minimal. The chevron only flips the model's showsBackdropPalette flag. The BoundPopover
 * anchored to the chevron is given a factory that builds the palette panel, and it writes its
 * presented state back to the model. The model's change signal and showEvent both call
 * popover_->sync, so whether the palette is open is decided by the model alone.
 */
#include "editor/panels/ColorToolPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "editor/panels/BackdropPalettePanel.h"
#include "editor/panels/BackdropSwatchButton.h"
#include "editor/panels/BoundPopover.h"
#include "editor/panels/PanelMetrics.h"
#include "editor/panels/HintLine.h"
#include "kit/BarDivider.h"
#include "kit/HoverLift.h"
#include "look/BackgroundPreset.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::colortool;

namespace {

// The chevron that opens every backdrop: no chrome, only the symbol, the whole frame clickable.
class PaletteButton : public QAbstractButton {
public:
    // The HoverLift is a Qt child of the button, so it is deleted with it.
    explicit PaletteButton(QWidget* parent) : QAbstractButton(parent), lift_(new HoverLift(this)) {
        setFocusPolicy(Qt::NoFocus);
        setToolTip(ColorToolPanel::tr("All backdrops"));
        // The accessible name repeats the tooltip, so both always read the same.
        setAccessibleName(toolTip());
        // A fixed size sets the frame, and the default button hit test counts all of that frame as
        // clickable.
        setFixedSize(int(m::chevronWidth), int(m::chevronHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The lift is applied to the painter before the symbol is drawn, so it takes effect on the
        // symbol.
        lift_->apply(p, QRectF(rect()));
        platform::SymbolStyle style;
        style.pointSize = m::chevronSize;
        style.weight = platform::FontWeight::semibold;
        style.primary = platform::ViewPalette::from(palette()).secondary;
        platform::Symbols::draw(p, "chevron.down", QRectF(rect()).center(), style);
    }

private:
    HoverLift* lift_;
};

// A divider with the swatches' lift room on either side, so it stands as far from them as
// they stand from each other.
QWidget* spacedDivider(BarDivider* divider) {
    // The holder gets no parent here; the row it is added to reparents it to the panel.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    const int room = BackdropSwatchButton::liftRoom();
    // The holder keeps one lift room on each side, which matches the room each swatch keeps around
    // itself.
    row->setContentsMargins(room, 0, room, 0);
    row->addWidget(divider);
    return holder;
}

}  // namespace

const std::vector<BackgroundPreset>& ColorToolPanel::presets(ToolPanelDensity density) {
    // Minimal density takes the compact featured list; every other density takes the full one.
    return density == ToolPanelDensity::minimal ? BackgroundPreset::featuredCompact() : BackgroundPreset::featured();
}

ToolHint ColorToolPanel::hint() { return {std::nullopt, "next colour", "scroll to browse"}; }

ColorToolPanel::ColorToolPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent)
    : QWidget(parent), model_(model), density_(density), paletteButton_(new PaletteButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The swatches reserve this room on every side for their lift, so the spacing below subtracts
    // it.
    const int room = BackdropSwatchButton::liftRoom();
    // Between two items of the strip: the gap less the room both keep around themselves.
    const int gap = int(m::gap) - 2 * room;

    const auto& list = presets(density);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Example: with a gap of 12 and a room of 2, the spacing added is 8, and the 2 + 2 the
        // neighbours keep bring the visible distance back to 12.
        if (i > 0) row->addSpacing(gap);
        // A divider goes only between neighbours of different families, and it is followed by a
        // second gap, so it has a gap on both sides.
        if (i > 0 && list[i].family != list[i - 1].family) {
            auto* divider = new BarDivider(m::dividerHeight);
            dividers_.push_back(divider);
            row->addWidget(spacedDivider(divider), 0, Qt::AlignVCenter);
            row->addSpacing(gap);
        }
        auto* swatch = new BackdropSwatchButton(model, list[i], QSizeF(m::swatchWidth, m::swatchHeight), m::swatchRadius,
                                                true);
        swatches_.push_back(swatch);
        row->addWidget(swatch, 0, Qt::AlignVCenter);
    }
    // Only one room is subtracted before the chevron, because the chevron keeps no lift room of
    // its own.
    row->addSpacing(int(m::gap) - room);
    row->addWidget(paletteButton_, 0, Qt::AlignVCenter);
    if (density != ToolPanelDensity::minimal) {
        hintLine_ = new HintLine(hint(), density);
        row->addSpacing(int(m::gap));
        row->addWidget(hintLine_, 0, Qt::AlignVCenter);
    }
    // The panel takes its layout's size hint as a fixed size, so it cannot be stretched.
    row->setSizeConstraint(QLayout::SetFixedSize);

    // The click changes only the model; the popover follows through the signal connected below.
    connect(paletteButton_, &QAbstractButton::clicked, this,
            [this] { model_.setShowsBackdropPalette(!model_.showsBackdropPalette()); });
    // When the popover reports a change in whether it is presented, the model is set to match, so
    // the two stay in agreement.
    popover_ = std::make_unique<BoundPopover>(
        paletteButton_, [this] { return new BackdropPalettePanel(model_, m::paletteSwatch, m::paletteSpacing); },
        [this](bool presented) { model_.setShowsBackdropPalette(presented); });
    connect(&model_, &EditorModel::showsBackdropPaletteChanged, this,
            [this] { popover_->sync(model_.showsBackdropPalette()); });
}

ColorToolPanel::~ColorToolPanel() = default;

// This is null when there is no content, or when the content is not a palette panel.
BackdropPalettePanel* ColorToolPanel::backdropPalette() const {
    return qobject_cast<BackdropPalettePanel*>(popover_->content());
}

void ColorToolPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The popover is re-synced on show, so a palette the model still marks open, for example after
    // a rebuild at another density, appears once this panel is visible.
    popover_->sync(model_.showsBackdropPalette());
}

}  // namespace pelmora
