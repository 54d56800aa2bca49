/*
 * Builds the Adjust panel as a fixed-size row: two painted wells of tiles, a divider and a reset
 * button, spaced by the layout's wellGap. Five value tiles each pair a ValueField with an
 * AdjustSlider over the range 0 to an upper bound, and both controls write into the EditorModel
 * through one writer function per tile. refresh() pushes the model's settings back into every
 * control whenever the model signals a change. The Colour tile instead gives a ColorField bindings
 * that reach the model through a guarded pointer. Using one value tile marks it active and dims
 * the others until the field or drag ends.
 */
#include "editor/panels/AdjustTiles.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/AdjustSlider.h"
#include "editor/panels/AdjustTile.h"
#include "editor/panels/ColorField.h"
#include "editor/panels/PanelButtons.h"
#include "editor/panels/PanelMetrics.h"
#include "editor/panels/PanelText.h"
#include "kit/BarDivider.h"
#include "kit/ValueField.h"
#include "kit/ViewMetrics.h"
#include "look/FrameStyle.h"
#include "look/Look.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::adjust;
using platform::ViewPalette;

namespace {

// These untranslated strings are passed to the value tiles as their titles. They are also the keys
// that tile(), valueField(), slider() and the active-tile check match on, so a tile and its lookup
// must use the same constant.
const QString corners = QStringLiteral("Corners");
const QString border = QStringLiteral("Border");
const QString colour = QStringLiteral("Colour");
const QString light = QStringLiteral("Light");
const QString backdrop = QStringLiteral("Backdrop");
const QString shadow = QStringLiteral("Shadow");

// Only the stack and glass frames get a name here; any other frame gives an empty string, and the
// Border tooltip is then just its suffix.
QString frameName(FrameStyle frame) {
    switch (frame) {
    case FrameStyle::stack: return AdjustTiles::tr("Stack");
    case FrameStyle::glass: return AdjustTiles::tr("Glass");
    default: return {};
    }
}

// Turns shortcut text into its display form through the platform formatter, for use inside the
// Reset tooltip.
QString visible(const std::string& text) { return QString::fromStdString(platform::shortcutDisplayText(text)); }

// A well: its label in small capitals over a row of tiles, on a faint rounded plate.
class AdjustWell : public QWidget {
public:
    // The label is upper-cased and the tiles are aligned top-left. With the fixed size constraint
    // the well takes exactly the size its label and tiles need, so it grows with each added tile.
    AdjustWell(const QString& label, const AdjustMetrics& metrics, QWidget* parent = nullptr)
        : QWidget(parent), tiles_(new QHBoxLayout) {
        auto* column = new QVBoxLayout(this);
        // Horizontal padding follows the layout variant; the vertical padding and the gap between
        // label and tiles do not.
        column->setContentsMargins(int(metrics.wellPadding), int(m::wellVerticalPadding), int(metrics.wellPadding),
                                   int(m::wellVerticalPadding));
        column->setSpacing(int(m::wellRowGap));
        auto* text = new PanelText(label.toUpper(), platform::ViewFonts::system(m::labelSize, platform::FontWeight::bold),
                                   [](const ViewPalette& c) { return c.tertiary; });
        text->setLetterSpacing(m::labelTracking);
        column->addWidget(text);
        tiles_->setSpacing(int(metrics.gap));
        tiles_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        column->addLayout(tiles_);
        column->setSizeConstraint(QLayout::SetFixedSize);
    }
    void addTile(AdjustTile* tile) { tiles_->addWidget(tile, 0, Qt::AlignTop); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ViewPalette colors = ViewPalette::from(palette());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::withOpacity(colors.primary, m::wellFill));
        p.drawRoundedRect(shape, m::wellRadius, m::wellRadius);
        p.setPen(QPen(ViewPalette::withOpacity(colors.primary, m::wellBorder), 1));
        p.setBrush(Qt::NoBrush);
        // The outline is a 1-pixel line inset by half a pixel, so the stroke falls inside the
        // widget on whole pixels. Its radius shrinks by the same half pixel so the curve stays
        // concentric with the fill.
        p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), m::wellRadius - 0.5, m::wellRadius - 0.5);
    }

private:
    QHBoxLayout* tiles_;
};

// The Colour tile's value: a chip's name or "Match edge" large and bold, a hex code small,
// monospaced and faint; shrunk down to three quarters where it does not fit, at the bottom of
// its frame.
class ColorNameText : public QWidget {
public:
    explicit ColorNameText(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(int(m::nameHeight)); }

    const QString& text() const { return text_; }
    void setText(const QString& text) {
        // Equal text returns early, so a refresh that leaves the colour unchanged does not
        // repaint.
        if (text == text_) return;
        text_ = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ViewPalette colors = ViewPalette::from(palette());
        // Text starting with '#' counts as a hex code and gets the faint monospaced style; chip
        // names and "Match edge" get the large bold one.
        const bool hex = text_.startsWith(QLatin1Char('#'));
        QFont font = hex ? platform::ViewFonts::monospaced(m::hexSize, platform::FontWeight::semibold)
                         : platform::ViewFonts::monospacedDigits(m::nameSize, platform::FontWeight::bold);
        if (hex) font.setLetterSpacing(QFont::AbsoluteSpacing, m::hexTracking);
        const double natural = QFontMetricsF(font).horizontalAdvance(text_);
        // Wider text shrinks the font by width over natural width, unless nameMinimumScale is
        // larger. For example, 120 pixels of text in a 90-pixel widget gives 0.75, so a 20-pixel
        // font becomes 15; the pixel size is kept at least 1, and natural > 0 guards the division.
        if (natural > width() && natural > 0) {
            const double scale = std::max(m::nameMinimumScale, width() / natural);
            font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(hex ? ViewPalette::withOpacity(colors.primary, m::hexOpacity) : colors.primary);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

// Wraps a control so it sits space pixels below the top and is centred across, with a stretch
// underneath keeping it up. The holder has no parent until the caller adds it to a layout.
QWidget* withSpaceAbove(QWidget* control, double space) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, int(space), 0, 0);
    column->setSpacing(0);
    column->addWidget(control, 0, Qt::AlignTop | Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

}  // namespace

// Each entry gives tile, gap, wellPadding and wellGap in that order; the table is built once, on
// the first call.
const std::vector<AdjustMetrics>& AdjustMetrics::variants() {
    static const std::vector<AdjustMetrics> table{{88, 12, 12, 10}, {76, 9, 10, 8}, {66, 7, 8, 6}};
    return table;
}

// Mirrors the constructor's row: four tiles with three gaps and padding on both sides, two tiles
// with one gap, then the divider and reset, with three wellGaps between those four items. For the
// widest entry that is 4×88+3×12+2×12 = 412, plus 2×88+12+24 = 212, plus the divider, the reset
// width and 3×10.
double AdjustMetrics::rowWidth() const {
    const double onTheShot = 4 * tile + 3 * gap + 2 * wellPadding;
    const double behindIt = 2 * tile + gap + 2 * wellPadding;
    return onTheShot + behindIt + metrics::bar::dividerWidth + m::resetWidth + 3 * wellGap;
}

AdjustTiles::AdjustTiles(EditorModel& model, AdjustMetrics metrics, QWidget* parent)
    : QWidget(parent), model_(model), metrics_(metrics) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(metrics_.wellGap));
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // Tiles are added in reading order, which is the order tiles() reports.
    auto* onTheShot = new AdjustWell(tr("On the shot"), metrics_);
    onTheShot->addTile(makeValueTile(corners, 1, [](const BeautifySettings& s) { return s.cornerRadius; },
                                     settingBinding([](BeautifySettings& s) -> double& { return s.cornerRadius; })));
    // Border writes through the model's own setter rather than settingBinding, and its range tops
    // out at 0.12 where the others reach 1.
    onTheShot->addTile(makeValueTile(border, 0.12, [](const BeautifySettings& s) { return s.inset.width; },
                                     [this](double width) { model_.setBorderWidth(width); }));
    onTheShot->addTile(makeColorTile());
    onTheShot->addTile(makeValueTile(light, 1, [](const BeautifySettings& s) { return s.light.strength; },
                                     settingBinding([](BeautifySettings& s) -> double& { return s.light.strength; })));
    auto* behindIt = new AdjustWell(tr("Behind it"), metrics_);
    behindIt->addTile(makeValueTile(backdrop, 1, [](const BeautifySettings& s) { return s.padding; },
                                    settingBinding([](BeautifySettings& s) -> double& { return s.padding; })));
    behindIt->addTile(makeValueTile(shadow, 1, [](const BeautifySettings& s) { return s.shadow.opacity; },
                                    settingBinding([](BeautifySettings& s) -> double& { return s.shadow.opacity; })));

    reset_ = new ResetButton;
    connect(reset_, &QAbstractButton::clicked, this, [this] { model_.resetAdjustments(); });

    row->addWidget(onTheShot, 0, Qt::AlignTop);
    row->addWidget(behindIt, 0, Qt::AlignTop);
    row->addWidget(withSpaceAbove(new BarDivider(m::dividerHeight), m::controlTop), 0, Qt::AlignTop);
    row->addWidget(withSpaceAbove(reset_, m::controlTop), 0, Qt::AlignTop);
    // The fixed size constraint makes the panel exactly as large as its contents, which rowWidth()
    // works out from the metrics alone.
    row->setSizeConstraint(QLayout::SetFixedSize);

    // These connections and the first refresh come only after every control exists. colorField_ is
    // set in makeColorTile, and refresh() touches every tile, the colour field and reset_.
    connect(&model_, &EditorModel::settingsChanged, this, &AdjustTiles::refresh);
    connect(&model_, &EditorModel::lookIndexChanged, this, &AdjustTiles::refresh);
    connect(&model_, &EditorModel::showsBorderPaletteChanged, colorField_, &ColorField::refresh);
    refresh();
}

std::function<void(double)> AdjustTiles::settingBinding(std::function<double&(BeautifySettings&)> path) {
    // The path is applied to a copy of the whole settings, which is then stored back as a whole,
    // followed by a render request.
    return [this, path = std::move(path)](double value) {
        BeautifySettings settings = model_.settings();
        path(settings) = value;
        model_.setSettings(settings);
        model_.scheduleRender(true, false);
    };
}

AdjustTile* AdjustTiles::makeValueTile(const QString& title, double upper,
                                       std::function<double(const BeautifySettings&)> read,
                                       std::function<void(double)> write) {
    // Each value tile spans 0 to upper and starts from the model's current value, so the field and
    // slider agree before the first refresh.
    auto* tile = new AdjustTile(title, metrics_.tile);
    const ValueRange range{0, upper};
    const double value = read(model_.settings());
    auto* field = new ValueField(value, range);
    auto* slider = new AdjustSlider(value, range);
    tile->addControl(field, 0, false);
    tile->addControl(slider, int(m::sliderTop));

    // Both controls call the same writer, so typing and dragging change the model the same way;
    // the stored value returns to both through refresh().
    connect(field, &ValueField::valueEdited, this, [write](double v) { write(v); });
    connect(slider, &AdjustSlider::valueEdited, this, [write](double v) { write(v); });
    // Activating the field or starting a drag makes this tile active. Ending either one clears the
    // active tile entirely, even if the other control is still in use.
    connect(field, &ValueField::activeChanged, this,
            [this, title](bool active) { setActiveTile(active ? std::optional(title) : std::nullopt); });
    connect(slider, &AdjustSlider::dragChanged, this,
            [this, title](bool dragging) { setActiveTile(dragging ? std::optional(title) : std::nullopt); });
    connect(field, &ValueField::editingChanged, this, &AdjustTiles::valueEditingChanged);

    // tiles_ keeps every tile in order, while valueTiles_ keeps the five value tiles with their
    // controls and their read and write functions, for lookup and refresh.
    tiles_.push_back(tile);
    valueTiles_.push_back({title, tile, field, slider, std::move(read), std::move(write)});
    return tile;
}

AdjustTile* AdjustTiles::makeColorTile() {
    colorTile_ = new AdjustTile(tr("Colour"), metrics_.tile);
    auto* name = new ColorNameText;
    colorName_ = name;
    // The bindings hold the model, not this tile: after "Custom…" the colour panel keeps
    // them, and it may report colours after the panel has been closed.
    const QPointer<EditorModel> model(&model_);
    ColorField::Bindings bindings;
    // Each binding checks the guarded pointer first. Once the model is gone it answers with an
    // invalid colour or false, or does nothing.
    bindings.color = [model] {
        if (!model) return QColor();
        const RGBAColor& c = model->settings().inset.color;
        // Only alpha is clamped into 0 to 1 before the conversion.
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(std::clamp(c.alpha, 0.0, 1.0)));
    };
    bindings.setColor = [model](const QColor& color) {
        if (model) model->setBorderColor(color);
    };
    bindings.isPresented = [model] { return model && model->showsBorderPalette(); };
    bindings.setPresented = [model](bool on) {
        if (model) model->setShowsBorderPalette(on);
    };
    bindings.matchesEdge = [model] { return model && model->settings().inset.matchesEdge; };
    bindings.setMatchesEdge = [model](bool on) {
        if (model) model->setBorderMatchesEdge(on);
    };
    colorField_ = new ColorField(std::move(bindings));
    colorTile_->addControl(name);
    colorTile_->addControl(colorField_, int(m::sliderTop));
    tiles_.push_back(colorTile_);
    return colorTile_;
}

// A tile is active when its title equals the active one, and dimmed when some other tile is
// active; with no active tile, no tile is either. The Colour tile follows the same rule under the
// colour key.
void AdjustTiles::setActiveTile(const std::optional<QString>& title) {
    activeTile_ = title;
    for (const ValueTile& v : valueTiles_) {
        v.tile->setActive(activeTile_ == v.title);
        v.tile->setDimmed(activeTile_.has_value() && activeTile_ != v.title);
    }
    colorTile_->setActive(activeTile_ == colour);
    colorTile_->setDimmed(activeTile_.has_value() && activeTile_ != colour);
}

void AdjustTiles::valueEditingChanged(bool editing) {
    // The editing flag is set before the gesture is closed.
    model_.setIsEditingValue(editing);
    // Both ends of typing close the history step, so the typed value is a step of its own.
    model_.endGesture();
}

AdjustTile* AdjustTiles::tile(const QString& title) const {
    // The Colour tile is not in valueTiles_, so its key is checked first. An unknown title gives
    // nullptr, and valueField() and slider() also give nullptr for Colour.
    if (title == colour) return colorTile_;
    for (const ValueTile& v : valueTiles_) {
        if (v.title == title) return v.tile;
    }
    return nullptr;
}

ValueField* AdjustTiles::valueField(const QString& title) const {
    for (const ValueTile& v : valueTiles_) {
        if (v.title == title) return v.field;
    }
    return nullptr;
}

AdjustSlider* AdjustTiles::slider(const QString& title) const {
    for (const ValueTile& v : valueTiles_) {
        if (v.title == title) return v.slider;
    }
    return nullptr;
}

// colorName_ is only ever created as a ColorNameText in makeColorTile, which this cast relies on.
QString AdjustTiles::colorNameText() const { return static_cast<ColorNameText*>(colorName_)->text(); }

void AdjustTiles::setEdgeColor(const std::optional<RGBAColor>& color) {
    edgeColor_ = color;
    colorField_->setEdgeColor(color);
}

void AdjustTiles::refresh() {
    // This runs on every settings or look change and rebuilds each control's state from the model,
    // not from what changed.
    const BeautifySettings& settings = model_.settings();
    for (const ValueTile& v : valueTiles_) {
        const double value = v.read(settings);
        v.field->setValue(value);
        v.slider->setValue(value);
    }
    // Frames that allow no border disable the Border field and slider; their values are still
    // updated above.
    const bool takesBorder = allowsBorder(settings.frame);
    AdjustTile* borderTile = tile(border);
    borderTile->findChild<ValueField*>()->setEnabled(takesBorder);
    borderTile->findChild<AdjustSlider*>()->setEnabled(takesBorder);

    const InsetSettings& inset = settings.inset;
    static_cast<ColorNameText*>(colorName_)
        ->setText(inset.matchesEdge ? tr("Match edge") : ColorField::colorName(inset.color.red, inset.color.green, inset.color.blue));
    colorField_->refresh();
    // Reset is enabled only while the adjustments differ from the current look.
    reset_->setEnabled(model_.adjustmentsDifferFromLook());
    // Tooltips come last, as they read the same frame and look state.
    refreshToolTips();
}

void AdjustTiles::refreshToolTips() {
    const BeautifySettings& settings = model_.settings();
    tile(corners)->setToolTip(tr("How round the shot's own corners are"));
    // The Border text depends on the frame, so it is rebuilt on every refresh rather than set
    // once.
    const QString borderHelp = allowsBorder(settings.frame)
                                   ? tr("A plate the shot sits on, so it turns with the image. The backdrop does not.")
                                   : frameName(settings.frame) + tr(" is a border already");
    tile(border)->setToolTip(borderHelp);
    // The field and slider carry it too: switched off, they still say why.
    tile(border)->findChild<ValueField*>()->setToolTip(borderHelp);
    tile(border)->findChild<AdjustSlider*>()->setToolTip(borderHelp);
    colorTile_->setToolTip(settings.inset.matchesEdge
                               ? tr("Fills the border with your screenshot's own edge, so the picture seems to carry "
                                    "on outward. A busy edge gets its average colour instead.")
                               : tr("The border's colour. The backdrop's colour is the Colour tool."));
    tile(light)->setToolTip(
        tr("How strongly light falls across the shot itself. The bright edge follows the tilt, because the light "
           "stays put and the shot is what turns. At 0% the shot is lit flatly and reads as skewed rather than angled."));
    tile(backdrop)->setToolTip(
        tr("How much room around the shot. At 0% the canvas is the composition and its shadow, nothing more."));
    tile(shadow)->setToolTip(
        tr("How dark a shadow the shot casts onto the backdrop. Its direction follows the angle."));
    // The reset tooltip names the current look whether or not there is anything to reset.
    const QString look = QString::fromStdString(model_.currentLook().name);
    reset_->setToolTip(model_.adjustmentsDifferFromLook()
                           ? tr("Put all five back to what ") + look + visible(" chose (⌘Z undoes)")
                           : tr("These are already ") + look + tr("'s own five"));
}

}  // namespace pelmora
