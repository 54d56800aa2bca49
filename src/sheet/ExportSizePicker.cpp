/*
 * Builds the export sheet's size controls and keeps them in step with an ExportSizeChoice that
 * they both read and write. The constructor lays out three rows: the ratio pills, the platform
 * menu button beside the custom button, and a fixed-height detail cell where the help line and the
 * custom fields overlap. Every control writes only to a setter on the choice and never updates its
 * own look. The choice's four change signals all lead to sync, which rereads the whole choice and
 * redraws checks, labels, on states, field texts, the caption and the help line from it.
 */
#include "sheet/ExportSizePicker.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "kit/FocusRing.h"
#include "kit/PillButton.h"
#include "kit/PillGroup.h"
#include "kit/SymbolLabel.h"
#include "kit/ViewMetrics.h"
#include "sheet/ExportSizeTexts.h"
#include "sheet/SheetText.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

using platform::FontWeight;
using platform::ViewFonts;

namespace {

constexpr double glyphRadius = 1.5;
constexpr double glyphLine = 1.3;
// Keeps an extreme aspect's outline visible. With box 12 and aspect 10, the height would be 1.2,
// but it becomes 4.
constexpr double glyphMinimumSide = 4;
constexpr double chevronSize = 8;
constexpr double chevronOpacity = 0.7;
constexpr double captionSize = 11;
constexpr double fieldTextSize = 12;
constexpr double detailSeconds = 0.15;   // the detail row's changes
constexpr int rowGap = 8;

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The platform button's label: platformTitle's text with markTrails set and a bold chevron. The
// chevron is drawn at reduced opacity in whatever colour the button passes in, so it follows the
// text's colour.
SymbolLabel platformLabel(const ExportSizeKind& kind) {
    SymbolLabel label;
    label.text = ExportSizePicker::platformTitle(kind);
    label.markSide = platform::Symbols::boxSize(chevronSize);
    label.markTrails = true;
    label.mark = [](QPainter& p, const QRectF& square, const QColor& color) {
        platform::SymbolStyle style;
        style.pointSize = chevronSize;
        style.weight = FontWeight::bold;
        style.primary = platform::ViewPalette::withOpacity(color, chevronOpacity);
        platform::Symbols::draw(p, "chevron.down", square.center(), style);
    };
    return label;
}

// Both custom fields share this setup. The label serves as placeholder and accessible name, and
// right-aligned digits sit in a fixed width. The parent owns the field.
QLineEdit* sizeField(const QString& label, QWidget* parent) {
    // Drawn by the toolkit, with the focus ring over it.
    auto* field = new WithFocusRing<QLineEdit>(parent);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(ViewFonts::monospacedDigits(fieldTextSize));
    field->setFixedWidth(int(ExportSizePicker::fieldWidth));
    return field;
}

// Writes the choice's text into a field only when it differs, so typing keeps its cursor.
void showText(QLineEdit* field, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Each user edit reaches the choice and comes back here through sync with the same text, so
    // setText, which would reset the cursor, is skipped.
    if (field->text() != shown) field->setText(shown);
}

}  // namespace

QRectF ratioGlyphRect(double aspect, double box, QPointF origin) {
    const double a = std::isfinite(aspect) && aspect > 0 ? aspect : 1;
    // Box 12 and aspect 16/9 give width 12 and height 6.75, placed 2.625 down from origin. Aspect
    // 0.5 gives width 6 and height 12, placed 3 in from the left.
    const double width = std::max(glyphMinimumSide, a >= 1 ? box : box * a);
    const double height = std::max(glyphMinimumSide, a >= 1 ? box / a : box);
    return {origin.x() + (box - width) / 2, origin.y() + (box - height) / 2, width, height};
}

void paintRatioGlyph(QPainter& p, const QRectF& square, double aspect, const QColor& color) {
    // The shorter side of the square is the box, so the outline fits inside rects that are not
    // square.
    const QRectF frame = ratioGlyphRect(aspect, std::min(square.width(), square.height()), square.topLeft());
    // Save and restore leave the caller's pen, brush and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, glyphLine));
    // A pen straddles its path, so insetting by half the line width keeps the whole stroke inside
    // frame instead of cut at its edges.
    const double inset = glyphLine / 2;
    p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), glyphRadius, glyphRadius);
    p.restore();
}

QString ExportSizePicker::platformTitle(const ExportSizeKind& kind) {
    if (const auto platform = kind.asPlatform()) return "For " + qText(title(*platform));
    return "For a platform";
}

SymbolLabel ExportSizePicker::ratioLabel(ExportRatio ratio, double shotAspect) {
    SymbolLabel pill;
    pill.text = qText(label(ratio));
    // A ratio with no fixed aspect draws the shot's own aspect, so that pill's outline matches the
    // screenshot.
    const double glyphAspect = aspect(ratio).value_or(shotAspect);
    pill.markSide = glyphBox;
    // glyphAspect is captured by value, so the painter lambda stays usable after this call
    // returns.
    pill.mark = [glyphAspect](QPainter& p, const QRectF& square, const QColor& color) {
        paintRatioGlyph(p, square, glyphAspect, color);
    };
    return pill;
}

ExportSizePicker::ExportSizePicker(ExportSizeChoice& choice, double shotAspect, QWidget* parent)
    : QWidget(parent), choice_(choice), shotAspect_(shotAspect) {
    // The ratio pills keep room around their track for the focus ring: the rows below stand
    // as far from the track as without it, and the detail row in line with it.
    const int ringRoom = int(metrics::focusRing::outset);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ringRoom);
    column->setSpacing(0);

    std::vector<SymbolLabel> labels;
    for (const ExportRatio ratio : allExportRatios) labels.push_back(ratioLabel(ratio, shotAspect_));
    ratioPills_ = new PillGroup(std::move(labels), [this](int option) {
        // The predicate asks the choice instead of storing an index, so refresh in sync shows
        // changes made from anywhere. The option indexes allExportRatios in the order the labels
        // were built.
        return choice_.kind() == ExportSizeKind::ratio(allExportRatios[std::size_t(option)]);
    }, this);
    ratioPills_->setReachableByTab(true);
    // Picking only writes the choice; the pills' look is refreshed by sync.
    connect(ratioPills_, &PillGroup::picked, this, [this](int option) {
        choice_.setKind(ExportSizeKind::ratio(allExportRatios[std::size_t(option)]));
    });
    column->addWidget(ratioPills_, 0, Qt::AlignLeft);
    // Subtracting ringRoom offsets the room the pill group keeps below its track, so the buttons
    // row still stands rowGap from the track.
    column->addSpacing(rowGap - ringRoom);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);   // the pill buttons' own shadow margins already part the pills
    platformMenu_ = new QMenu(this);
    for (const ExportPlatform platform : allExportPlatforms) {
        // Items read like the title, a dash and the size text. They are added in
        // allExportPlatforms order, which sync relies on to match actions to platforms by index.
        QAction* item = platformMenu_->addAction(qText(title(platform)) + " — " +
                                                 QString::fromStdString(platformSizeText(platform)));
        item->setCheckable(true);
        // Choosing the checked item again keeps it chosen.
        connect(item, &QAction::triggered, this, [this, platform] {
            choice_.setKind(ExportSizeKind::platform(platform));
            sync();   // the item unchecked itself if it was the chosen one
        });
    }
    // This label only starts the button off; sync replaces it from the choice on every change.
    platformButton_ = new PillButton(platformLabel(choice_.kind()), this);
    platformButton_->setToolTip("Exact sizes for where the picture is going");
    // Clicking only opens the menu; a platform is chosen through its items.
    connect(platformButton_, &QAbstractButton::clicked, this, &ExportSizePicker::showPlatformMenu);
    buttons->addWidget(platformButton_);
    customButton_ = new PillButton(SymbolLabel{"", "Custom…"}, this);
    // Custom writes just the kind. The fields then show whatever custom texts the choice already
    // holds.
    connect(customButton_, &QAbstractButton::clicked, this, [this] { choice_.setKind(ExportSizeKind::custom()); });
    buttons->addWidget(customButton_);
    // The stretch keeps both buttons at their natural width against the left edge.
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(rowGap);

    auto* detail = new QWidget(this);
    // The fixed height keeps the sheet from changing height when the help line and the fields
    // trade places.
    detail->setFixedHeight(int(detailHeight));
    // The help line and the custom fields share one place, so while one fades out and the
    // other in, neither pushes the other aside.
    auto* detailLayout = new QGridLayout(detail);
    detailLayout->setContentsMargins(ringRoom, 0, 0, 0);
    detailLayout->setSpacing(0);
    helpLine_ = new SheetText({}, ViewFonts::system(captionSize), SheetTone::secondary, detail);
    // A new preset's help cross-fades over the old one with the same timing as the row swap.
    helpLine_->setChange(platform::TextChange::Kind::crossFade, platform::Timing::easeOut(detailSeconds));
    detailLayout->addWidget(helpLine_, 0, 0);

    customRow_ = new QWidget(detail);
    auto* customLayout = new QHBoxLayout(customRow_);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(6);
    widthField_ = sizeField("Width", customRow_);
    heightField_ = sizeField("Height", customRow_);
    caption_ = new SheetText({}, ViewFonts::system(captionSize), SheetTone::secondary, customRow_);
    customLayout->addWidget(widthField_);
    // Separator between the two fields.
    customLayout->addWidget(new SheetText("×", ViewFonts::system(12), SheetTone::secondary, customRow_));
    customLayout->addWidget(heightField_);
    // Stretch 1 gives the caption the leftover width, so the fields keep their fixed widths at the
    // left.
    customLayout->addWidget(caption_, 1);
    detailLayout->addWidget(customRow_, 0, 0);
    column->addWidget(detail);

    // Every edit goes straight into the choice, valid or not.
    connect(widthField_, &QLineEdit::textEdited, this, [this](const QString& text) { choice_.setCustomWidth(text.toStdString()); });
    // textEdited, unlike textChanged, does not fire for setText, so sync writing into the fields
    // never loops back into the choice.
    connect(heightField_, &QLineEdit::textEdited, this, [this](const QString& text) { choice_.setCustomHeight(text.toStdString()); });

    // All four signals lead to the same full resync. sync reads everything anew, so the order in
    // which parts of the choice change does not matter.
    for (auto signal : {&ExportSizeChoice::kindChanged, &ExportSizeChoice::doubledChanged,
                        &ExportSizeChoice::customWidthChanged, &ExportSizeChoice::customHeightChanged}) {
        connect(&choice_, signal, this, &ExportSizePicker::sync);
    }
    // Brings every control to the choice's state before first show; otherwise none would reflect
    // the choice until its first change.
    sync();
}

void ExportSizePicker::showPlatformMenu() {
    // Opens the menu just below the button's bottom-left corner, mapped to screen coordinates.
    platformMenu_->popup(platformButton_->mapToGlobal(QPoint(0, platformButton_->height())));
}

// Rewrites every control from the choice. It runs once from the constructor and after each change
// signal, and after a platform item is triggered.
void ExportSizePicker::sync() {
    const ExportSizeKind& kind = choice_.kind();
    ratioPills_->refresh();
    const auto chosenPlatform = kind.asPlatform();
    const auto items = platformMenu_->actions();
    // Matches actions to platforms by index, bounded by both counts, so a length mismatch only
    // leaves the extra items untouched.
    for (std::size_t i = 0; i < allExportPlatforms.size() && i < std::size_t(items.size()); ++i) {
        // An empty optional equals no platform, so with no platform chosen every item is
        // unchecked, and otherwise only the chosen one stays checked.
        items[qsizetype(i)]->setChecked(chosenPlatform == allExportPlatforms[i]);
    }
    platformButton_->setLabel(platformLabel(kind));
    platformButton_->setOn(kind.isPlatform());
    customButton_->setOn(kind.isCustom());

    const bool custom = kind.isCustom();
    const platform::Timing detailTiming = platform::Timing::easeOut(detailSeconds);
    // Opposite flags, so the custom row shows while the help line hides and the other way round,
    // sharing one cell.
    platform::fadeVisibility(customRow_, custom, detailTiming);
    platform::fadeVisibility(helpLine_, !custom, detailTiming);
    showText(widthField_, choice_.customWidth());
    showText(heightField_, choice_.customHeight());
    const auto preset = choice_.preset();
    // The caption is only rewritten while custom. Outside custom it is faded out with its row and
    // keeps its last text.
    if (custom) {
        // Without a preset the caption shows the allowed side range in orange; with one it says
        // how the size is filled.
        caption_->setText(preset ? "px — backdrop fills the rest" : "Each side 64 to 8000 pixels");
        caption_->setTone(preset ? SheetTone::secondary : SheetTone::orange);
    }
    // Set even while hidden, so the help line already holds current text when custom is left; it
    // is empty when there is no preset.
    helpLine_->setText(preset ? QString::fromStdString(preset->help()) : QString());
}

}  // namespace pelmora
