/*
 * Builds the angle tool's panel in two rows. The first has one chip per angle preset plus a turn
 * button; the second has the live readout, the Auto/Manual switch and two hints, of which only one
 * shows at a time. Every button only calls the model. The panel redraws its state from model
 * signals: showChips() lights the applied preset's chip while the angle is pinned, and showHint()
 * swaps the hints as hand tilting starts and ends.
 */
#include "editor/panels/AnglePanel.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/HintLine.h"
#include "kit/BarButton.h"
#include "kit/Keycap.h"
#include "kit/PillGroup.h"
#include "look/AnglePreset.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::ViewFonts;
using platform::ViewPalette;

namespace {

namespace m {
constexpr double rowGap = 8;
constexpr double chipGap = 6;
constexpr double readoutRowGap = 14;
constexpr double modeSwitchWidth = 124;
constexpr double hintGap = 5;
}  // namespace m

// Translates in the "AnglePanel" context, the same one the readout uses.
QString text(const char* english) { return QCoreApplication::translate("AnglePanel", english); }

// A line of texts and key caps that does not change after it is made.
class InlineLine : public QWidget {
public:
    // The run is measured at construction and again on each font change, since its size depends on
    // the font.
    InlineLine(std::vector<InlinePart> parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
        rebuild();
    }
    QSize sizeHint() const override {
        // Rounded up, so the widget is never smaller than its laid-out run.
        return {int(std::ceil(run_.size().width())), int(std::ceil(run_.size().height()))};
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange) rebuild();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto colors = ViewPalette::from(palette());
        // The run is centred vertically, with the offset rounded to a whole pixel.
        run_.draw(p, QPointF(0, std::round((height() - run_.size().height()) / 2)), colors, colors.secondary);
    }

private:
    void rebuild() {
        run_ = InlineRun(parts_, font(), m::hintGap);
        updateGeometry();
        update();
    }
    std::vector<InlinePart> parts_;
    InlineRun run_;
};

}  // namespace

// ---- AnglePanel ----

AnglePanel::AnglePanel(EditorModel& model, ToolPanelDensity density, QWidget* parent)
    : QWidget(parent), model_(model) {
    // The font is set before any child exists, so children that inherit it, such as the inline
    // hint, measure with it.
    setFont(ViewFonts::system(12));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(m::rowGap));

    auto* presets = new QHBoxLayout;
    presets->setSpacing(int(m::chipGap));
    const auto& all = AnglePreset::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* chip = new BarButton(BarButton::Role::chip, this);
        chip->setObjectName(QString::fromStdString(all[i].id));
        chip->setLabel({"", QString::fromStdString(all[i].name), true});
        chip->setAccented(true);
        chip->setToolTip(QString::fromStdString(all[i].blurb()));
        // Each chip captures its own index, which the model takes as the preset's position in
        // AnglePreset::all().
        connect(chip, &QAbstractButton::clicked, this, [this, i] { model_.chooseAnglePreset(qint64(i)); });
        presets->addWidget(chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    turn_ = new BarButton(BarButton::Role::chip, this);
    turn_->setLabel({"arrow.left.and.right.righttriangle.left.righttriangle.right", {}, false});
    turn_->setToolTip(text("Turn the other way"));
    connect(turn_, &QAbstractButton::clicked, this, [this] { model_.toggleAnglesMirrored(); });
    presets->addWidget(turn_, 0, Qt::AlignVCenter);
    presets->addStretch(1);
    column->addLayout(presets);

    auto* readoutRow = new QHBoxLayout;
    readoutRow->setSpacing(int(m::readoutRowGap));
    readout_ = new AngleReadout(model_, this);
    readoutRow->addWidget(readout_, 0, Qt::AlignVCenter);

    // An option index maps straight into allAngleModes, so the label order must follow that
    // array's order.
    modes_ = new PillGroup({{"", text("Auto"), true}, {"", text("Manual"), true}},
                           [this](int option) { return model_.mode() == allAngleModes[std::size_t(option)]; },
                           this);
    // The switch is at least modeSwitchWidth wide, but grows if its labels need more.
    modes_->setFixedWidth(std::max(int(m::modeSwitchWidth), modes_->sizeHint().width()));
    connect(modes_, &PillGroup::picked, this,
            [this](int option) { model_.setAngleMode(allAngleModes[std::size_t(option)]); });
    readoutRow->addWidget(modes_, 0, Qt::AlignVCenter);

    hintLine_ = new HintLine(hint(), density, this);
    engagedHint_ = new InlineLine({InlinePart::secondary(text("Click keeps \u00b7")), InlinePart::key("esc"),
                                   InlinePart::secondary(text("discards"))},
                                  this);
    // Hints keep their whole line; the panel grows instead of cutting them.
    for (QWidget* hint : {static_cast<QWidget*>(hintLine_), engagedHint_})
        hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Both hints sit in the row; showHint() hides one, so they share the same place.
    readoutRow->addWidget(hintLine_, 0, Qt::AlignVCenter);
    readoutRow->addWidget(engagedHint_, 0, Qt::AlignVCenter);
    readoutRow->addStretch(1);
    column->addLayout(readoutRow);

    connect(&model_, &EditorModel::modeChanged, modes_, &PillGroup::refresh);
    // Any of these changes can change which preset counts as applied, so each one redraws the
    // chips.
    for (auto signal : {&EditorModel::settingsChanged, &EditorModel::anglePinnedChanged,
                        &EditorModel::anglePresetIndexChanged, &EditorModel::anglesMirroredChanged})
        connect(&model_, signal, this, &AnglePanel::showChips);
    connect(&model_, &EditorModel::isEngagedChanged, this, &AnglePanel::showHint);
    // Called once here so the chips and hint match the model before any signal arrives.
    showChips();
    showHint();
}

ToolHint AnglePanel::hint() {
    return {text("Click to tilt by hand").toStdString(), text("next angle").toStdString(), std::nullopt};
}

void AnglePanel::showChips() {
    // A chip is on only while the angle is pinned and its own preset is applied; when unpinned,
    // every chip is off.
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setOn(model_.anglePinned() && model_.isAnglePresetApplied(qint64(i)));
}

void AnglePanel::showHint() {
    const bool engaged = model_.isEngaged();
    hintLine_->setVisible(!engaged);
    engagedHint_->setVisible(engaged);
}

}  // namespace pelmora
