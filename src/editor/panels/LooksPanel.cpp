#include "editor/panels/LooksPanel.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "editor/panels/DefaultLookControl.h"
#include "editor/panels/LookTile.h"
#include "editor/panels/LooksMetrics.h"
#include "editor/panels/MyLooksRow.h"
#include "editor/panels/ToneText.h"
#include "editor/panels/SavedLookActions.h"
#include "editor/panels/HintLine.h"
#include "look/Look.h"
#include "look/MyLooks.h"
#include "platform/desktop/Alerts.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::looks;
using platform::FontWeight;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A section's title: small, upper case, spaced out, in the secondary colour.
ToneText* makeSectionHeader(const QString& title, QWidget* parent) {
    QFont font = ViewFonts::system(m::panel::headerSize, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m::panel::headerTracking);
    return new ToneText(title.toUpper(), font, ToneText::Tone::secondary, parent);
}

// The thin line between the built-in looks and the user's own, as wide as a row of tiles.
class Divider : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {int(m::grid::rowWidth), int(m::panel::dividerHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ViewPalette::withOpacity(ViewPalette::from(palette()).primary, m::panel::dividerOpacity));
    }
};

// The space a tile's lift margin already takes from a gap of the design.
int gapBeside(double designGap, int tileSides) { return int(designGap - tileSides * m::tile::margin); }

}  // namespace

// The capsule that tells a built-in look from one of the user's own.
class KindBadge : public QWidget {
public:
    explicit KindBadge(QWidget* parent) : QWidget(parent) {
        setFont(ViewFonts::system(m::panel::badgeSize, FontWeight::semibold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool isOwn() const { return own_; }
    QString text() const { return own_ ? LooksPanel::tr("Yours") : LooksPanel::tr("Built-in"); }
    void setOwn(bool own) {
        own_ = own;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * m::panel::badgeSidePadding)),
                int(std::ceil(metrics.height() + 2 * m::panel::badgeVerticalPadding))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto colors = ViewPalette::from(palette());
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF capsule = rect();
        const double radius = capsule.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::withOpacity(own_ ? colors.accent : colors.primary, m::panel::badgeFill));
        p.drawRoundedRect(capsule, radius, radius);
        p.setPen(own_ ? colors.accentText : colors.secondary);
        p.setFont(font());
        p.drawText(capsule, Qt::AlignCenter, text());
    }

private:
    bool own_ = false;
};

LooksPanel::LooksPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent)
    : QWidget(parent), model_(model), density_(density) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The left column's tiles keep a lift margin on their right; the faces stay 16 away.
    layout->setSpacing(gapBeside(m::panel::columnGap, 1));
    layout->addWidget(makeLeftColumn(), 0, Qt::AlignTop);
    layout->addWidget(makeRightColumn());

    connect(&model_, &EditorModel::lookListVersionChanged, this, &LooksPanel::refresh);
    connect(&model_, &EditorModel::lookIndexChanged, this, [this] {
        refreshChosen();
        refreshDetails();
    });
    refresh();
}

QWidget* LooksPanel::makeLeftColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Texts and the divider line up with the tiles' faces, not with their lift margins.
    const int indent = int(m::tile::margin);
    const auto addIndented = [&](QWidget* widget) {
        auto* line = new QHBoxLayout();
        line->setContentsMargins(indent, 0, 0, 0);
        line->addWidget(widget);
        line->addStretch(1);
        layout->addLayout(line);
    };

    addIndented(makeSectionHeader(tr("Looks"), column));
    layout->addSpacing(gapBeside(m::panel::leftSpacing, 1));

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(gapBeside(m::grid::gap, 2));
    grid->setVerticalSpacing(gapBeside(m::grid::gap, 2));
    const auto& builtIn = Look::builtIn();
    for (std::size_t i = 0; i < builtIn.size(); ++i) {
        auto* tile = new LookTile(model_.lookThumbnails(), builtIn[i].id, column);
        tile->setToolTip(qs(builtIn[i].name));
        const qint64 index = qint64(i);
        connect(tile, &QAbstractButton::clicked, this, [this, index] { model_.applyLook(index, true); });
        grid->addWidget(tile, int(i) / m::grid::columns, int(i) % m::grid::columns);
        gridTiles_.push_back(tile);
    }
    layout->addLayout(grid);

    layout->addSpacing(gapBeside(m::panel::leftSpacing + m::panel::dividerPadding, 1));
    addIndented(new Divider(column));
    layout->addSpacing(int(m::panel::dividerPadding + m::panel::leftSpacing));
    yours_ = makeSectionHeader(tr("Yours"), column);
    // A changed count rolls to its new value.
    yours_->setChange(ToneText::Change::roll, platform::Timing::springy(m::panel::columnSpring));
    addIndented(yours_);
    layout->addSpacing(gapBeside(m::panel::leftSpacing, 1));

    row_ = new MyLooksRow(
        model_, [this](const SavedLook& look) { rename(look); },
        [this](const SavedLook& look) { confirmDelete(look); }, column);
    layout->addWidget(row_, 0, Qt::AlignLeft);
    return column;
}

QWidget* LooksPanel::makeRightColumn() {
    right_ = new QWidget(this);
    if (density_ == ToolPanelDensity::full) right_->setMinimumWidth(int(m::panel::rightMinimumWidth));

    auto* details = new QWidget(right_);
    auto* stack = new QVBoxLayout(details);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeSectionHeader(tr("Current look"), details));

    stack->addSpacing(int(m::panel::nameTop));
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(int(m::panel::nameGap));
    name_ = new ToneText({}, ViewFonts::system(m::panel::nameSize, FontWeight::semibold), ToneText::Tone::primary,
                          details);
    name_->setChange(ToneText::Change::crossFade, platform::Timing::easeOut(m::panel::fadeSeconds));
    badge_ = new KindBadge(details);
    nameRow->addWidget(name_, 0, Qt::AlignVCenter);
    nameRow->addWidget(badge_, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    stack->addLayout(nameRow);

    stack->addSpacing(int(m::panel::defaultTop));
    defaultControl_ = new DefaultLookControl(model_, details);
    stack->addWidget(defaultControl_);

    actions_ = new SavedLookActions(
        model_, [this](const SavedLook& look) { rename(look); },
        [this](const SavedLook& look) { confirmDelete(look); }, details);
    actions_->setContentsMargins(0, int(m::panel::actionsTop), 0, 0);
    stack->addWidget(actions_);

    hint_ = new HintLine(ToolHint{std::nullopt, "next look", std::nullopt}, density_, right_);
    hint_->setFont(ViewFonts::system(m::panel::controlSize));

    // The details sit in the middle of the column's height, the hint at its bottom, level
    // with the faces of the saved looks' tiles.
    auto* overlay = new QGridLayout(right_);
    overlay->setContentsMargins(0, 0, 0, int(m::tile::margin));
    overlay->addWidget(details, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    overlay->addWidget(hint_, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    return right_;
}

void LooksPanel::refresh() {
    (void)model_.lookListVersion();   // every announced change of the saved looks comes here
    const auto saved = model_.myLooks().load();
    yours_->setText(saved.empty() ? tr("Yours").toUpper()
                                  : tr("Yours \u00b7 %1 of %2").arg(saved.size()).arg(MyLooks::maximumCount).toUpper());
    row_->rebuild();
    refreshChosen();
    refreshDetails();
}

void LooksPanel::refreshChosen() {
    for (std::size_t i = 0; i < gridTiles_.size(); ++i) gridTiles_[i]->setChosen(model_.lookIndex() == qint64(i));
}

void LooksPanel::refreshDetails() {
    const Look current = model_.currentLook();
    std::optional<SavedLook> currentSaved;
    for (const SavedLook& look : model_.myLooks().load()) {
        if (look.id == current.id) {
            currentSaved = look;
            break;
        }
    }
    name_->setText(qs(current.name));
    badge_->setOwn(currentSaved.has_value());
    defaultControl_->refresh();
    actions_->setLook(currentSaved);
    showActions(currentSaved.has_value());
}

void LooksPanel::showActions(bool shows) {
    // The details stand centred in the column: as the row's room grows or closes on the
    // column's spring, they move rather than jump.
    actionsFade_ = platform::fadeVisibility(actions_, shows, platform::Timing::springy(m::panel::columnSpring),
                                            platform::Transition::opacity(), platform::Room::follows);
}

QString LooksPanel::yoursHeader() const { return yours_->text(); }
QString LooksPanel::currentName() const { return name_->text(); }
QString LooksPanel::kindText() const { return badge_->text(); }

void LooksPanel::rename(const SavedLook& look) {
    newName_ = look.name;
    renaming_ = look;
    // Alerts wait for the answer in an event loop of their own: never inside the click or
    // menu event that asked for them.
    QMetaObject::invokeMethod(this, &LooksPanel::runRenameDialog, Qt::QueuedConnection);
}

void LooksPanel::confirmDelete(const SavedLook& look) {
    deleting_ = look;
    QMetaObject::invokeMethod(this, &LooksPanel::runDeleteDialog, Qt::QueuedConnection);
}

void LooksPanel::runRenameDialog() {
    if (!renaming_) return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::informational;
    alert.message = tr("Rename look").toStdString();
    alert.textField = platform::Alert::TextField{tr("Name").toStdString(), newName_};
    alert.buttons = {{tr("Rename").toStdString(), true, false, false}, {tr("Cancel").toStdString(), false, true, false}};
    const QPointer<LooksPanel> alive(this);
    // Modal to the editor window only: the app's other windows stay usable meanwhile.
    const platform::AlertAnswer answer = model_.alerts().run(alert, window());
    // The event loop ran meanwhile: the panel may have closed, the look may be gone (the
    // model then changes nothing).
    if (!alive) return;
    if (answer.button == 0 && renaming_) {
        newName_ = answer.text;
        model_.renameSavedLook(renaming_->id, newName_);
    }
    renaming_.reset();
    // A rename is not announced by the model: read the store again now.
    refresh();
}

void LooksPanel::runDeleteDialog() {
    if (!deleting_) return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.message = tr("Delete \u201c%1\u201d?").arg(qs(deleting_->name)).toStdString();
    alert.informativeText = tr("The picture on screen stays as it is. The look itself can't be brought back.").toStdString();
    alert.buttons = {{tr("Delete").toStdString(), false, false, true}, {tr("Cancel").toStdString(), false, true, false}};
    const QPointer<LooksPanel> alive(this);
    const platform::AlertAnswer answer = model_.alerts().run(alert, window());
    if (!alive) return;
    if (answer.button == 0 && deleting_) model_.deleteSavedLook(deleting_->id);
    deleting_.reset();
    refresh();
}

}  // namespace pelmora
