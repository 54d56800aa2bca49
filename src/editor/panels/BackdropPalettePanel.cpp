/*
 * Builds a column of backdrop sections, each a title above rows of swatch buttons drawn from the
 * preset table. The constructor makes every button in layout order and records it in buttons_,
 * which is what `button` searches by preset id. Each gap is worked out from `spacing` less the
 * empty room every button keeps around its swatch, so the visible distance between swatches stays
 * close to `spacing`. sizeHint keeps the fixed width and takes its height from whatever the layout
 * asks for.
 */
#include "editor/panels/BackdropPalettePanel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "editor/panels/BackdropSwatchButton.h"
#include "editor/panels/PanelMetrics.h"
#include "editor/panels/PanelText.h"
#include "look/BackgroundPreset.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::palette;
using Family = BackgroundPreset::Family;

namespace {

// Handed to each PanelText as its colour function, so titles and group names take the palette's
// secondary colour.
QColor secondary(const platform::ViewPalette& colors) { return colors.secondary; }

PanelText* sectionTitle(const QString& text) {
    return new PanelText(text, platform::ViewFonts::system(m::titleSize, platform::FontWeight::medium), secondary);
}

}  // namespace

BackdropPalettePanel::BackdropPalettePanel(EditorModel& model, double swatch, double spacing, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(int(m::width));
    // Swatch buttons keep a little room around the swatch for their lift; the gaps make up for it.
    const int room = BackdropSwatchButton::liftRoom();
    // Two neighbouring buttons each bring `room` on the side facing the other, so the layout gap
    // is `spacing` less twice that. With spacing 10 and room 3 the gap is 4, and the swatches
    // still sit 10 apart. The gap is clamped at zero when the room exceeds half the spacing.
    const int swatchGap = std::max(0, int(spacing) - 2 * room);

    auto* column = new QVBoxLayout(this);
    // Sections open with a title and end with swatches, whose room counts towards the gaps.
    column->setContentsMargins(int(m::padding), int(m::padding), int(m::padding), int(m::padding) - room);
    column->setSpacing(0);

    const auto addSwatch = [&](QHBoxLayout* row, const BackgroundPreset& preset) {
        auto* button = new BackdropSwatchButton(model, preset, QSizeF(swatch, swatch), m::swatchRadius, false);
        row->addWidget(button);
        buttons_.push_back(button);
    };
    const auto newRow = [&](QWidget* lead) {
        auto* row = new QHBoxLayout;
        row->setSpacing(swatchGap);
        row->addWidget(lead, 0, Qt::AlignVCenter);
        // Sized so that, together with the row spacing and the first button's room, the distance
        // from the label to the first swatch comes out near `spacing`. It is clamped at zero when
        // those already exceed it.
        row->addSpacing(std::max(0, int(spacing) - room - 2 * swatchGap));
        return row;
    };
    const auto groupSection = [&](const QString& title, Family family) {
        auto* section = new QVBoxLayout;
        // Less `room` because the swatch buttons bring that much space above and below their
        // swatches.
        section->setSpacing(int(m::itemGap) - room);
        section->addWidget(sectionTitle(title));
        // Groups follow the order of BackgroundPreset::groups(). A row and its label are made only
        // once a preset of this family turns up in the group, so a group with none of the family
        // leaves no trace.
        for (const std::string& group : BackgroundPreset::groups()) {
            QHBoxLayout* row = nullptr;
            for (const BackgroundPreset& preset : BackgroundPreset::all()) {
                // The whole preset table is scanned for each group, so within a row the presets
                // keep their table order.
                if (preset.group != group || preset.family != family) continue;
                if (!row) {
                    auto* name = new PanelText(QString::fromStdString(group),
                                               platform::ViewFonts::system(m::groupSize), secondary);
                    name->setFixedWidth(int(m::groupWidth));
                    row = newRow(name);
                }
                addSwatch(row, preset);
            }
            if (row) {
                // The trailing stretch keeps the swatches packed to the left when the row is
                // shorter than the panel.
                row->addStretch(1);
                section->addLayout(row);
            }
        }
        column->addLayout(section);
    };

    const auto divider = [&] {
        // Less `room` before the separator, because the section above ends in swatch buttons. The
        // full gap comes after it, since the next section opens with a title.
        column->addSpacing(int(m::sectionGap) - room);
        column->addWidget(new PanelSeparator);
        column->addSpacing(int(m::sectionGap));
    };
    groupSection(tr("For light screenshots"), Family::dark);
    divider();
    groupSection(tr("For dark screenshots"), Family::light);
    divider();

    auto* louder = new QVBoxLayout;
    louder->setSpacing(int(m::itemGap) - room);
    louder->addWidget(sectionTitle(tr("Louder")));
    // One pixel high and as wide as a group label, so the vivid swatches line up with the grouped
    // rows above.
    auto* spacer = new QWidget;
    spacer->setFixedSize(int(m::groupWidth), 1);
    QHBoxLayout* row = newRow(spacer);
    // Vivid presets are not split by group: they all go in a single row, in table order.
    for (const BackgroundPreset& preset : BackgroundPreset::all()) {
        if (preset.family == Family::vivid) addSwatch(row, preset);
    }
    row->addStretch(1);
    louder->addLayout(row);
    column->addLayout(louder);
}

QSize BackdropPalettePanel::sizeHint() const {
    // The width stays fixed, while the height comes from the layout and so grows with the number
    // of rows.
    return {int(m::width), layout()->sizeHint().height()};
}

BackdropSwatchButton* BackdropPalettePanel::button(const std::string& id) const {
    // Scans buttons_ in layout order and returns the first whose preset id matches. A preset from
    // any other family never gets a button here.
    for (auto* b : buttons_) {
        if (b->preset().id == id) return b;
    }
    return nullptr;
}

}  // namespace pelmora
