/*
 * Builds and runs the save-look form: a title, a wrapped explanation, the name field, the
 * replacement tiles when the store is full, then Cancel and the main button. Each check reads the
 * store afresh through model_.myLooks().load(): whether it is full, whether saving is possible,
 * and which look the chosen id names. Text edits and tile clicks go through refreshState, which
 * updates the tiles' chosen marks, the replaces line and the main button. save and cancel both end
 * in done_, and finished_ stops any later save.
 */
#include "editor/panels/SaveLookPopover.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/LookTile.h"
#include "editor/panels/LooksMetrics.h"
#include "editor/panels/ToneText.h"
#include "kit/ProminentButton.h"
#include "look/MyLooks.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

namespace m = metrics::looks::form;
using platform::FontWeight;
using platform::ViewFonts;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Full means at least maximumCount looks, so a store above the maximum also counts as full.
bool isFull(const std::vector<SavedLook>& looks) { return looks.size() >= MyLooks::maximumCount; }

// Returns a pointer into `looks`, valid only while that vector lives; null when id is unset or
// matches no look.
const SavedLook* lookWithID(const std::vector<SavedLook>& looks, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const SavedLook& look : looks) {
        if (look.id == *id) return &look;
    }
    return nullptr;
}

}  // namespace

SaveLookPopover::SaveLookPopover(EditorModel& model, std::function<void()> done, QWidget* parent)
    : QWidget(parent), model_(model), done_(std::move(done)) {
    setFixedWidth(int(m::width));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(m::padding), int(m::padding), int(m::padding), int(m::padding));
    layout->setSpacing(int(m::spacing));

    layout->addWidget(new ToneText(tr("Save this style to reuse"), ViewFonts::system(m::titleSize, FontWeight::semibold),
                                    ToneText::Tone::primary, this));
    auto* explanation = new ToneText(tr("Keeps the backdrop, angle, frame and adjustments, so one click gives any "
                                         "screenshot this same style. It doesn't save the picture."),
                                      ViewFonts::system(m::textSize), ToneText::Tone::secondary, this);
    explanation->setWraps(true);
    layout->addWidget(explanation);

    nameField_ = new QLineEdit(this);
    nameField_->setPlaceholderText(tr("Name"));
    nameField_->setFont(ViewFonts::system(m::titleSize));
    connect(nameField_, &QLineEdit::textChanged, this, &SaveLookPopover::refreshState);
    connect(nameField_, &QLineEdit::returnPressed, this, &SaveLookPopover::save);
    layout->addWidget(nameField_);

    // The store is read here to decide whether the replacement row exists; buildReplacementChoice
    // runs only from this constructor.
    if (isFull(model_.myLooks().load())) buildReplacementChoice(layout);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(int(m::buttonGap));
    buttons->addStretch(1);
    cancel_ = new ProminentButton(SymbolLabel{"", tr("Cancel")}, false, this);
    // The caption follows the same fullness test: Replace when full, Save otherwise.
    main_ = new ProminentButton(SymbolLabel{"", isFull(model_.myLooks().load()) ? tr("Replace") : tr("Save")}, true, this);
    // The field's Return saves; the buttons never take Return themselves, so one press
    // saves once.
    for (ProminentButton* button : {cancel_, main_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(cancel_, &QAbstractButton::clicked, this, &SaveLookPopover::cancel);
    connect(main_, &QAbstractButton::clicked, this, &SaveLookPopover::save);
    buttons->addWidget(cancel_);
    buttons->addWidget(main_);
    layout->addSpacing(int(m::extraTop));
    layout->addLayout(buttons);

    // Sets the main button's enabled state for the still empty field.
    refreshState();
}

void SaveLookPopover::buildReplacementChoice(QVBoxLayout* layout) {
    layout->addSpacing(int(m::extraTop));
    layout->addWidget(new ToneText(tr("You have %1 \u2014 choose one to replace:").arg(qlonglong(MyLooks::maximumCount)),
                                    ViewFonts::system(m::textSize, FontWeight::medium), ToneText::Tone::primary, this));
    auto* row = new QHBoxLayout();
    // The tiles keep room around them for their lift; the gap between faces stays the design's.
    row->setSpacing(int(metrics::looks::row::gap - 2 * metrics::looks::tile::margin));
    for (const SavedLook& look : model_.myLooks().load()) {
        auto* tile = new LookTile(model_.lookThumbnails(), look.id, this);
        tile->setToolTip(qs(look.name));
        // The id is copied because the vector returned by load() lives only until the loop ends,
        // while the lambda outlives it.
        const std::string id = look.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { chooseReplacement(id); });
        tiles_.push_back(tile);
        row->addWidget(tile);
    }
    row->addStretch(1);
    layout->addLayout(row);
    // Starts empty; refreshState fills it once a tile is chosen.
    replacesText_ = new ToneText({}, ViewFonts::system(m::textSize), ToneText::Tone::secondary, this);
    layout->addWidget(replacesText_);
}

QSize SaveLookPopover::sizeHint() const {
    const int width = int(m::width);
    // The height is computed for the fixed width, so the wrapped explanation gets all the lines it
    // needs.
    return {width, layout()->totalHeightForWidth(width)};
}

QString SaveLookPopover::name() const { return nameField_->text(); }

void SaveLookPopover::setName(const QString& name) { nameField_->setText(name); }

void SaveLookPopover::chooseReplacement(const std::string& id) {
    replacing_ = id;
    refreshState();
}

QAbstractButton* SaveLookPopover::mainButton() const { return main_; }
QAbstractButton* SaveLookPopover::cancelButton() const { return cancel_; }

QString SaveLookPopover::replacementText() const { return replacesText_ ? replacesText_->text() : QString(); }

bool SaveLookPopover::canSave() const {
    // The name is judged as cleanLookName leaves it, not as typed.
    if (EditorModel::cleanLookName(name().toStdString()).empty()) return false;
    // Below the maximum any valid name can be saved; at the maximum a tile must also have been
    // chosen.
    return !isFull(model_.myLooks().load()) || replacing_.has_value();
}

void SaveLookPopover::save() {
    if (finished_ || !canSave()) return;
    const auto looks = model_.myLooks().load();
    // The chosen id is passed only while the store is full at this moment; otherwise the model
    // gets no id to replace, even if a tile was chosen.
    const std::optional<std::string> replaced = isFull(looks) ? replacing_ : std::nullopt;
    // A failed save leaves finished_ false and the form open, so the user can try again.
    if (!model_.saveLook(name().toStdString(), replaced)) return;
    finished_ = true;
    if (done_) done_();
}

void SaveLookPopover::cancel() {
    // Marks the form finished so a Return arriving after Cancel does not save.
    finished_ = true;
    if (done_) done_();
}

void SaveLookPopover::refreshState() {
    const auto looks = model_.myLooks().load();
    // With no choice, replacing_ equals no tile's id, so no tile is marked.
    for (LookTile* tile : tiles_) tile->setChosen(replacing_ == tile->lookID());
    if (replacesText_) {
        const SavedLook* chosen = lookWithID(looks, replacing_);
        // The line keeps its place while empty, so the host need not grow under the pointer.
        replacesText_->setText(chosen ? tr("Replaces %1").arg(qs(chosen->name)) : QString());
    }
    main_->setEnabled(canSave());
}

void SaveLookPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system; only a show made by the program resets the
    // name, so the name typed so far is kept across those.
    if (event->spontaneous()) return;
    setName(qs(model_.suggestedLookName()));
    // The suggestion is selected so the first keystroke replaces it.
    nameField_->selectAll();
    nameField_->setFocus(Qt::PopupFocusReason);
}

void SaveLookPopover::keyPressEvent(QKeyEvent* event) {
    // Return anywhere in the form saves, as the default button would; Escape is the host's.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // save returns at once after a successful save or when it cannot save, so reaching it
        // twice for one press does no harm.
        save();
        return;
    }
    // Other keys, Escape included, and Return with a modifier go to QWidget, which passes them on
    // to the parent.
    QWidget::keyPressEvent(event);
}

}  // namespace pelmora
