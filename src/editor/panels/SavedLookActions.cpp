/*
 * Runs the three links for one saved look: Rename and Delete hand the current look to the actions
 * given at construction, and Save changes asks the model to update it by id. Each click does
 * nothing while no look is set. refreshChanged compares the screen with the look through
 * model_.matchesSavedLook and fades Save changes in or out; it runs at construction, on setLook
 * and on each of four model signals.
 */
#include "editor/panels/SavedLookActions.h"

#include <QHBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/LooksMetrics.h"
#include "kit/LinkButton.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

namespace m = metrics::looks::panel;

SavedLookActions::SavedLookActions(EditorModel& model, LookAction rename, LookAction remove, QWidget* parent)
    : QWidget(parent), model_(model), renameAction_(std::move(rename)), removeAction_(std::move(remove)),
      rename_(new LinkButton(tr("Rename"), this)), delete_(new LinkButton(tr("Delete"), this)),
      saveChanges_(new LinkButton(tr("Save changes"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(m::actionsGap));
    for (LinkButton* button : {rename_, delete_, saveChanges_}) {
        button->setFont(platform::ViewFonts::system(m::controlSize));
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    // The stretch keeps the links packed at the leading edge.
    layout->addStretch(1);

    connect(rename_, &QAbstractButton::clicked, this, [this] {
        // The look and the action must both be present; an empty std::function is skipped.
        if (look_ && renameAction_) renameAction_(*look_);
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (look_ && removeAction_) removeAction_(*look_);
    });
    connect(saveChanges_, &QAbstractButton::clicked, this, [this] {
        if (look_) model_.updateSavedLook(look_->id);
    });
    // Whatever can make the screen differ from the look: the composition and the pins.
    for (auto signal : {&EditorModel::settingsChanged, &EditorModel::anglePinnedChanged,
                        &EditorModel::backgroundPinnedChanged, &EditorModel::lookIndexChanged}) {
        connect(&model_, signal, this, &SavedLookActions::refreshChanged);
    }
    refreshChanged();
}

void SavedLookActions::setLook(std::optional<SavedLook> look) {
    // look_ holds its own SavedLook, so a later change in the store reaches these links only
    // through another setLook.
    look_ = std::move(look);
    refreshChanged();
}

bool SavedLookActions::showsSaveChanges() const { return saveChanges_->isFadedIn(); }

void SavedLookActions::refreshChanged() {
    // With no look, changed is false, so the link fades out.
    const bool changed = look_ && !model_.matchesSavedLook(*look_);
    // The link fades in with the first edit that makes the screen differ, and out again
    // once it matches.
    saveChanges_->fadeTo(changed, m::fadeSeconds);
    // The tooltip names the look, and is cleared when there is none.
    saveChanges_->setToolTip(look_ ? tr("Save what's on screen into %1").arg(QString::fromStdString(look_->name))
                                   : QString());
}

}  // namespace pelmora
