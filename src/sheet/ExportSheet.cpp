/*
 * Builds the export sheet's widgets once, in the constructor. A scrolling body holds the title,
 * the preview box, the size line and the settings grid; a fixed footer below it holds a divider
 * and Copy, Cancel and Save…. Signal connections then keep the widgets in step with
 * ExportSheetModel and its ExportSizeChoice through the sync methods, each of which also runs once
 * at the end of construction. User actions go back to the model (doubling, format, copy,
 * quick-save folder) or to the owner's onCancel and onSave callbacks. Save is forwarded only while
 * the size choice yields a preset.
 */
#include "sheet/ExportSheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMargins>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/FocusRing.h"
#include "kit/PillGroup.h"
#include "kit/ProminentButton.h"
#include "kit/ViewMetrics.h"
#include "sheet/ExportPreviewBox.h"
#include "sheet/ExportSheetModel.h"
#include "sheet/ExportSizePicker.h"
#include "sheet/ExportSizeTexts.h"
#include "sheet/SheetText.h"
#include "platform/desktop/Folders.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollColumn.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::FontWeight;
using platform::ViewFonts;

namespace {

constexpr double titleSize = 15;
constexpr double titleGap = 14;
constexpr double bodySize = 12;
constexpr double smallSize = 11;
constexpr double sizeLineAbove = 10;
constexpr double sizeLineBelow = 22;
// Grid rows stand 2 × ringRoom closer than this, since the rows' pill groups and links carry ring
// room above and below.
constexpr int rowSpacing = 18;
constexpr int labelGap = 16;
constexpr int controlGap = 10;
constexpr int folderLinkGap = 4;
constexpr int placesGap = 6;
// The pill groups and the links keep this room above and below them for the focus ring (and
// the pill groups beside them too); the gaps around them are that much smaller, so they stand
// as far apart as without it.
constexpr int ringRoom = int(metrics::focusRing::outset);
constexpr double dividerAbove = 18;
constexpr double dividerBelow = 14;
constexpr double settingFadeSeconds = 0.15;   // captions and notices beside the settings
// Spring for the size line's rolling numbers; copiedSpring drives the Copy/Copied label change.
const platform::Spring sizeLineSpring{0.3, 0.85};
const platform::Spring copiedSpring{0.5, 0.85};

QString shortcutText(const char* text) { return QString::fromStdString(platform::shortcutDisplayText(text)); }

// A blank widget of fixed height, truncated to whole pixels, used for the column's fixed gaps.
QWidget* spacer(double height, QWidget* parent) {
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(int(height));
    return gap;
}

// A tight stack of `Layout` on `owner`: no margins, `spacing` between items.
template <class Layout>
Layout* stackOn(QWidget* owner, int spacing) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Keeps its place in the layout while hidden, so what follows it never moves.
void keepPlace(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A one-pixel rule in the palette's separator colour, across its layout slot.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), platform::ViewPalette::from(palette()).separator);
    }
};

}  // namespace

ExportSheet::ExportSheet(ExportSheetModel& model, std::function<void()> onCancel, std::function<void()> onSave,
                         SaveLookForm saveLookForm, QWidget* parent)
    : QWidget(parent),
      model_(model),
      onCancel_(std::move(onCancel)),
      onSave_(std::move(onSave)),
      saveLookForm_(std::move(saveLookForm)) {
    setFont(ViewFonts::system(bodySize));
    // Width is fixed; height is left to the layout, so the dialog's height can be fitted to the
    // screen.
    setFixedWidth(int(sheetWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* sheet = stackOn<QVBoxLayout>(this, 0);

    // Everything above the button row; on a screen too short for it all the preview gives up
    // height first, and only then does the rest scroll.
    auto* body = new QWidget(this);
    auto* column = stackOn<QVBoxLayout>(body, 0);
    // No bottom margin: the footer below supplies the bottom padding.
    column->setContentsMargins(int(padding), int(padding), int(padding), 0);
    column->addWidget(new SheetText("Export", ViewFonts::system(titleSize, FontWeight::semibold), SheetTone::primary, body));
    column->addWidget(spacer(titleGap, body));

    previewBox_ = new ExportPreviewBox(model_, body);
    // A fixed width, the sheet's less its padding on both sides; only its height can give way.
    previewBox_->setFixedWidth(int(sheetWidth - 2 * padding));
    column->addWidget(previewBox_);

    column->addWidget(spacer(sizeLineAbove, body));
    sizeLine_ = new QWidget(body);
    auto* line = stackOn<QHBoxLayout>(sizeLine_, 6);
    // Monospaced digits keep the width steady while the numbers roll.
    pixelSize_ = new SheetText({}, ViewFonts::monospacedDigits(bodySize, FontWeight::semibold), SheetTone::primary, sizeLine_);
    dot_ = new SheetText("·", ViewFonts::system(bodySize), SheetTone::tertiary, sizeLine_);
    formatSize_ = new SheetText({}, ViewFonts::monospacedDigits(bodySize), SheetTone::secondary, sizeLine_);
    // New numbers roll in with the line's spring.
    for (SheetText* numbers : {pixelSize_, formatSize_})
        numbers->setChange(platform::TextChange::Kind::roll, platform::Timing::springy(sizeLineSpring));
    // Shown instead of the size, the dot and the byte count while the model has no target size;
    // see syncSizeLine.
    invalidSize_ = new SheetText("Type a size from 64 to 8000 pixels", ViewFonts::system(bodySize), SheetTone::secondary, sizeLine_);
    // Stretches on both sides centre the line.
    line->addStretch(1);
    for (QWidget* part : {static_cast<QWidget*>(pixelSize_), static_cast<QWidget*>(dot_),
                          static_cast<QWidget*>(formatSize_), static_cast<QWidget*>(invalidSize_)}) {
        line->addWidget(part);
    }
    line->addStretch(1);
    column->addWidget(sizeLine_);
    // Less ringRoom, because the first settings row's pills keep that room above them.
    column->addWidget(spacer(sizeLineBelow - ringRoom, body));
    column->addWidget(buildSettings(body));
    // Only the preview gives way; every other part keeps the height it asks for.
    for (int i = 0; i < column->count(); ++i) {
        QWidget* part = column->itemAt(i)->widget();
        if (!part || part == previewBox_) continue;
        QSizePolicy policy = part->sizePolicy();
        // Fixed vertically: when the scroll column is shorter than the body, the preview alone
        // shrinks, down to its least height, before scrolling starts.
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        part->setSizePolicy(policy);
    }
    // Takes up any height left over when the column is taller than its parts.
    column->addStretch(1);
    body_ = new platform::ScrollColumn(body, this);
    // Stretch factor 1 gives all spare or missing height to the scrolling body, while the footer
    // keeps its own.
    sheet->addWidget(body_, 1);

    auto* footer = new QWidget(this);
    auto* bottom = stackOn<QVBoxLayout>(footer, 0);
    bottom->setContentsMargins(int(padding), 0, int(padding), int(padding));
    // Less ringRoom, because the last settings row's links keep that room below them.
    bottom->addWidget(spacer(dividerAbove - ringRoom, footer));
    bottom->addWidget(new Divider(footer));
    bottom->addWidget(spacer(dividerBelow, footer));
    bottom->addWidget(buildButtons(footer));
    sheet->addWidget(footer);

    // The size line depends on the target size, the byte count and the format, so a change in any
    // of the three re-syncs it.
    connect(&model_, &ExportSheetModel::targetSizeChanged, this, &ExportSheet::syncSizeLine);
    connect(&model_, &ExportSheetModel::bytesChanged, this, &ExportSheet::syncSizeLine);
    connect(&model_, &ExportSheetModel::formatChanged, this, &ExportSheet::syncSizeLine);
    connect(&model_, &ExportSheetModel::formatChanged, this, &ExportSheet::syncFormat);
    connect(&model_, &ExportSheetModel::quickSaveFolderChanged, this, &ExportSheet::syncFolder);
    connect(&model_, &ExportSheetModel::copiedChanged, this, &ExportSheet::syncCopied);
    ExportSizeChoice& choice = model_.choice();
    // Any change to the choice's kind, its doubling, or its custom width or height re-syncs both
    // the scale row and the buttons' validity.
    for (auto signal : {&ExportSizeChoice::kindChanged, &ExportSizeChoice::doubledChanged,
                        &ExportSizeChoice::customWidthChanged, &ExportSizeChoice::customHeightChanged}) {
        connect(&choice, signal, this, &ExportSheet::syncScale);
        connect(&choice, signal, this, &ExportSheet::syncValidity);
    }
    // Each sync runs once now, so the first paint shows the model's state rather than the widgets'
    // defaults.
    syncSizeLine();
    syncScale();
    syncFormat();
    syncFolder();
    syncCopied();
    syncValidity();
}

// Builds the two-column grid of four rows (Size, Scale, Format and an unlabelled places row) and
// stores the widgets the sync methods update.
QWidget* ExportSheet::buildSettings(QWidget* body) {
    auto* settings = new QWidget(body);
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(labelGap);
    grid->setVerticalSpacing(rowSpacing - 2 * ringRoom);
    grid->setColumnMinimumWidth(0, int(labelWidth));
    grid->setColumnStretch(1, 1);
    // The label sits on the first line of its control, `firstLine` high.
    const auto addRow = [&](int row, const char* label, QWidget* control, int firstLine) {
        auto* text = new SheetText(label, ViewFonts::system(bodySize), SheetTone::secondary, settings);
        text->setFixedWidth(int(labelWidth));
        grid->addWidget(text, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(control, row, 1, Qt::AlignTop);
        // The label's height is the control's first line, and both are top-aligned, so the label
        // sits level with that line rather than with the control's middle.
        text->setFixedHeight(firstLine);
    };

    // The picker is given the shot's aspect once, at construction.
    picker_ = new ExportSizePicker(model_.choice(), model_.shotAspect(), settings);
    addRow(0, "Size", picker_, picker_->ratioPills()->sizeHint().height());

    auto* scale = new QWidget(settings);
    auto* scaleRow = stackOn<QHBoxLayout>(scale, controlGap - ringRoom);
    // Option 1 is 2×; the predicate, read on each refresh, marks the pill that matches the
    // choice's doubling.
    scalePills_ = new PillGroup({SymbolLabel{"", "1×"}, SymbolLabel{"", "2×"}},
                                [this](int option) { return model_.choice().doubled() == (option == 1); }, scale);
    scalePills_->setFont(ViewFonts::monospacedDigits(metrics::pill::labelSize, FontWeight::medium));
    scalePills_->setReachableByTab(true);
    connect(scalePills_, &PillGroup::picked, this, [this](int option) { model_.choice().setDoubled(option == 1); });
    scaleCaption_ = new SheetText("Fixed by the size above", ViewFonts::system(smallSize), SheetTone::secondary, scale);
    keepPlace(scaleCaption_);
    scaleRow->addWidget(scalePills_);
    scaleRow->addWidget(scaleCaption_);
    scaleRow->addStretch(1);
    addRow(1, "Scale", scale, scalePills_->sizeHint().height());

    auto* format = new QWidget(settings);
    auto* formatRow = stackOn<QHBoxLayout>(format, controlGap - ringRoom);
    std::vector<SymbolLabel> formats;
    // Pills follow the order of allExportFormats, and the option index maps back into that array
    // in both the predicate and the picked handler.
    for (const ExportFormat each : allExportFormats) formats.push_back(SymbolLabel{"", QString::fromUtf8(label(each).data())});
    formatPills_ = new PillGroup(std::move(formats),
                                 [this](int option) { return model_.format() == allExportFormats[std::size_t(option)]; }, format);
    formatPills_->setReachableByTab(true);
    connect(formatPills_, &PillGroup::picked, this,
            [this](int option) { model_.setFormat(allExportFormats[std::size_t(option)]); });
    // Shown only for JPEG when the shot is transparent; see syncFormat.
    notice_ = new SheetText("No transparency — filled white", ViewFonts::system(smallSize), SheetTone::orange, format);
    notice_->setSymbol("exclamationmark.triangle.fill");
    keepPlace(notice_);
    formatRow->addWidget(formatPills_);
    formatRow->addWidget(notice_);
    formatRow->addStretch(1);
    addRow(2, "Format", format, formatPills_->sizeHint().height());

    auto* places = new QWidget(settings);
    auto* placesColumn = stackOn<QVBoxLayout>(places, 0);
    auto* folder = new QWidget(places);
    // The folder's text stands in from the column's edge as far as the link's text does.
    folderLine_ = new SheetText({}, ViewFonts::system(smallSize), SheetTone::secondary, folder);
    changeFolder_ = new SheetLink("Change", ViewFonts::system(smallSize), folder);
    const QMargins linkRoom = focusRingRoom(*changeFolder_);
    static_assert(folderLinkGap >= int(metrics::focusRing::outset + metrics::focusRing::textPadding));
    // The spacing is less the link's left ring room, so the visible gap between the folder text
    // and the link's text is folderLinkGap.
    auto* folderRow = stackOn<QHBoxLayout>(folder, folderLinkGap - linkRoom.left());
    folderRow->setContentsMargins(linkRoom.left(), 0, 0, 0);
    changeFolder_->setToolTip(shortcutText("Choose the folder ⌘S saves into"));
    // The chooser runs an event loop of its own: opened from a task, never inside the click.
    connect(changeFolder_, &QAbstractButton::clicked, this, [this] {
        // With the model as the timer's context, the call is dropped if the model is deleted
        // before the event loop reaches it.
        QTimer::singleShot(0, &model_, [model = &model_] { model->chooseQuickSaveFolder(); });
    });
    folderRow->addWidget(folderLine_);
    folderRow->addWidget(changeFolder_);
    folderRow->addStretch(1);
    placesColumn->addWidget(folder);
    // Less the link's ring room above and below, so the visible gap between the two lines is
    // placesGap.
    placesColumn->setSpacing(placesGap - linkRoom.top() - linkRoom.bottom());
    // The save-look link exists only when a form was given; setShowsSaveLook checks for it again.
    if (saveLookForm_) {
        saveLook_ = new SheetLink("Save this style to reuse…", ViewFonts::system(smallSize), places);
        saveLook_->setToolTip("Keeps the backdrop, angle, frame and adjustments, so one click gives any screenshot "
                              "this same style. It doesn't save the picture.");
        connect(saveLook_, &QAbstractButton::clicked, this, [this] { setShowsSaveLook(true); });
        placesColumn->addWidget(saveLook_);
    }
    // An empty label; the row's first line is the folder line's height.
    addRow(3, "", places, folder->sizeHint().height());
    return settings;
}

// Copy sits on the left, with Cancel and Save… pushed to the right by the stretch.
QWidget* ExportSheet::buildButtons(QWidget* footer) {
    auto* buttons = new QWidget(footer);
    auto* row = stackOn<QHBoxLayout>(buttons, controlGap);
    copy_ = new ProminentButton(SymbolLabel{"doc.on.doc", "Copy"}, false, buttons);
    copy_->setToolTip("Copy the image at this size, without saving a file (always PNG)");
    connect(copy_, &QAbstractButton::clicked, this, [this] { model_.copy(); });
    cancel_ = new ProminentButton(SymbolLabel{"", "Cancel"}, false, buttons);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    save_ = new ProminentButton(SymbolLabel{"", "Save…"}, true, buttons);
    connect(save_, &QAbstractButton::clicked, this, [this] {
        // Like Return in keyPressEvent, Save… reaches onSave_ only while the choice yields a
        // preset.
        if (onSave_ && model_.choice().preset()) onSave_();
    });
    // With auto-default off, a focused button ignores Return and Enter, which then reach
    // keyPressEvent below.
    for (ProminentButton* button : {copy_, cancel_, save_}) button->setAutoDefault(false);
    row->addWidget(copy_);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    return buttons;
}

// Shows or hides the save-look popover. Asking for the state it already has does nothing, so a
// second click while the popover is up opens no second one.
void ExportSheet::setShowsSaveLook(bool shows) {
    if (shows == showsSaveLook_) return;
    showsSaveLook_ = shows;
    if (!shows) {
        if (popover_) popover_->close();
        return;
    }
    if (!saveLookForm_ || !saveLook_) {
        // Without a form or a link nothing can be shown, so the flag goes back to false.
        showsSaveLook_ = false;
        return;
    }
    QPointer<ExportSheet> sheet(this);
    auto* popover = new platform::Popover(this);
    // Deleted when closed, so each showing builds a fresh form.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The form gets a callback that hides the popover through this method; the QPointer makes the
    // callback do nothing once the sheet is gone.
    popover->setContent(saveLookForm_([sheet] {
        if (sheet) sheet->setShowsSaveLook(false);
    }));
    popover->bind([sheet](bool presented) {
        // Keeps the flag in step when the popover is dismissed some other way, so the link can
        // open it again.
        if (sheet && !presented) sheet->showsSaveLook_ = false;
    });
    popover_ = popover;
    popover->present(saveLook_, platform::ArrowEdge::bottom);
}

// The keys are accepted here so they go no further to the dialog; Return and Enter save only while
// the choice has a preset, and are swallowed otherwise.
void ExportSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (onCancel_) onCancel_();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onSave_ && model_.choice().preset()) onSave_();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ExportSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The Copied green is the palette's own.
    if (event->type() == QEvent::PaletteChange) syncCopied();
}

// Without a target size, the pixel size, the dot and the byte count hide and the invalid-size text
// shows; the byte text is set either way.
void ExportSheet::syncSizeLine() {
    const auto target = model_.targetSize();
    for (QWidget* part : {static_cast<QWidget*>(pixelSize_), static_cast<QWidget*>(dot_), static_cast<QWidget*>(formatSize_)}) {
        part->setVisible(target.has_value());
    }
    invalidSize_->setVisible(!target);
    if (target) pixelSize_->setText(QString::fromStdString(pixelSizeText(*target)));
    formatSize_->setText(QString::fromStdString(formatSizeText(model_.format(), model_.bytes())));
}

void ExportSheet::syncScale() {
    // Only a ratio kind lets the scale be chosen; for any other kind the pills are disabled and
    // the caption fades in.
    const bool ratio = model_.choice().kind().isRatio();
    scalePills_->refresh();
    scalePills_->setEnabled(ratio);
    platform::fadeVisibility(scaleCaption_, !ratio, platform::Timing::easeOut(settingFadeSeconds));
}

void ExportSheet::syncFormat() {
    formatPills_->refresh();
    platform::fadeVisibility(notice_, model_.isTransparent() && model_.format() == ExportFormat::jpeg,
                             platform::Timing::easeOut(settingFadeSeconds));
}

void ExportSheet::syncFolder() {
    const std::filesystem::path& folder = model_.quickSaveFolder();
    folderLine_->setText(shortcutText("⌘S saves to ") + QString::fromStdString(platform::folderDisplayName(folder)) + " ·");
    folderLine_->setToolTip(QString::fromStdString(folder.string()));
}

void ExportSheet::syncCopied() {
    const bool copied = model_.copied();
    // Copied shows a check in the palette's green; otherwise the Copy label is used with no colour
    // given.
    SymbolLabel label = copied ? SymbolLabel{"checkmark.circle.fill", "Copied"} : SymbolLabel{"doc.on.doc", "Copy"};
    const std::optional<QColor> color =
        copied ? std::optional(platform::ViewPalette::from(palette()).named(platform::NamedColor::green)) : std::nullopt;
    // A palette change only recolours; a change of state replaces the label.
    if (copy_->label().text == label.text) {
        copy_->setLabel(std::move(label), color);
        return;
    }
    copy_->changeLabel(std::move(label), color, platform::Timing::springy(copiedSpring));
}

void ExportSheet::syncValidity() {
    // Copy and Save… both need a preset; without one, both are disabled.
    const bool valid = model_.choice().preset().has_value();
    copy_->setEnabled(valid);
    save_->setEnabled(valid);
}

}  // namespace pelmora
