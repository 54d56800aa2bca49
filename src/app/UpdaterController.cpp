/*
 * Mirrors the updater's ability to check into a notifying property: the constructor reads it once,
 * then follows the updater's reports, and shared() builds one instance over the standard updater
 * on first use.
 */
#include "app/UpdaterController.h"

#include <QPointer>

#include "platform/desktop/SoftwareUpdater.h"
#include "platform/tasks/Observation.h"

namespace pelmora {

UpdaterController::UpdaterController(platform::SoftwareUpdater& updater, QObject* parent)
    : QObject(parent), updater_(updater) {
    setCanCheckForUpdates(updater.canCheckForUpdates());
    // The QPointer turns a report that arrives after this object is gone into nothing, instead of
    // a call on a dead object.
    updater.observeCanCheckForUpdates([self = QPointer(this)](bool canCheck) {
        if (self) self->setCanCheckForUpdates(canCheck);
    });
}

UpdaterController& UpdaterController::shared() {
    static auto* instance = new UpdaterController(platform::SoftwareUpdater::standard());
    return *instance;
}

void UpdaterController::setCanCheckForUpdates(bool canCheck) {
    platform::assignProperty(this, canCheckForUpdates_, canCheck, &UpdaterController::canCheckForUpdatesChanged);
}

}  // namespace pelmora
