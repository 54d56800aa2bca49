/*
 * Shows one of two forms under the look's name: a "Set as default" link, or a checkmarked "Default
 * look" label with a "Remove" link. refresh reads isDefaultLook from the model and hides whichever
 * form does not apply. It runs once at construction and again on three model signals. Setting the
 * default is left to the model. Removing it clears the model's default look ID, erases the stored
 * key from the application defaults, and shows a toast.
 */
#include "editor/panels/DefaultLookControl.h"

#include <QHBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/LooksMetrics.h"
#include "editor/panels/ToneText.h"
#include "kit/LinkButton.h"
#include "look/Look.h"
#include "platform/store/Defaults.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

namespace m = metrics::looks::panel;

namespace {
// This is the key in the application defaults store that removal erases.
constexpr std::string_view defaultLookKey = "defaultLook";
}  // namespace

// label_ and remove_ are children of isDefault_, so hiding that container hides both of them at
// once.
DefaultLookControl::DefaultLookControl(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), set_(new LinkButton(tr("Set as default"), this)), isDefault_(new QWidget(this)),
      label_(new ToneText(tr("Default look"), platform::ViewFonts::system(m::controlSize), ToneText::Tone::secondary,
                           isDefault_)),
      remove_(new LinkButton(tr("Remove"), isDefault_)) {
    // The links get the same system font that the label is built with, so the whole line reads at
    // one size.
    const QFont font = platform::ViewFonts::system(m::controlSize);
    set_->setFont(font);
    remove_->setFont(font);
    label_->setSymbol("checkmark");
    label_->setToolTip(tr("Every new screenshot you take opens with this look"));
    remove_->setToolTip(tr("New screenshots open as usual again"));

    auto* defaultRow = new QHBoxLayout(isDefault_);
    defaultRow->setContentsMargins(0, 0, 0, 0);
    defaultRow->setSpacing(int(m::defaultGap));
    defaultRow->addWidget(label_, 0, Qt::AlignVCenter);
    defaultRow->addWidget(remove_, 0, Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(set_);
    layout->addWidget(isDefault_);
    layout->addStretch(1);

    connect(set_, &QAbstractButton::clicked, this, [this] { model_.makeDefaultLook(); });
    connect(remove_, &QAbstractButton::clicked, this, [this] { removeDefaultLook(model_); });
    // Changing the default, switching the look or changing the look list can each change which
    // form applies or the name in the tooltip.
    connect(&model_, &EditorModel::defaultLookIDChanged, this, &DefaultLookControl::refresh);
    connect(&model_, &EditorModel::lookIndexChanged, this, &DefaultLookControl::refresh);
    connect(&model_, &EditorModel::lookListVersionChanged, this, &DefaultLookControl::refresh);
    // The constructor calls this so the right form is showing before the first signal arrives.
    refresh();
}

// isHidden reflects only this widget's own hide flag, so the answer is correct even before the
// control or its window is shown.
bool DefaultLookControl::showsDefault() const { return !isDefault_->isHidden(); }

void DefaultLookControl::refresh() {
    const bool isDefault = model_.isDefaultLook();
    // Exactly one of the two forms is hidden at any time.
    set_->setHidden(isDefault);
    isDefault_->setHidden(!isDefault);
    // The default keeps the look, not what was changed on screen, hence the advice.
    set_->setToolTip(tr("Every new screenshot you take will open with %1. To keep changes you made, save them as "
                        "your own look first.")
                         .arg(QString::fromStdString(model_.currentLook().name)));
}

// This is static so it can be called with only a model, without a control.
void DefaultLookControl::removeDefaultLook(EditorModel& model) {
    model.setDefaultLookID(std::nullopt);
    // The model's ID and the stored key are both cleared, so a later start does not restore the
    // old default.
    model.appDefaultsStore().remove(defaultLookKey);
    model.showToast(EditorToast::plain("No default look: new screenshots open as usual"));
}

}  // namespace pelmora
