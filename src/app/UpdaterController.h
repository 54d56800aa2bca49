#pragma once

#include <QObject>

namespace pelmora {

namespace platform { class SoftwareUpdater; }

// The bridge to the software updater: the menu-bar window offers "Check for Updates…"
// only while `canCheckForUpdates` is true, and the row asks `updater()` to check. Made
// once and kept for the process. Main thread only.
class UpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit UpdaterController(platform::SoftwareUpdater& updater, QObject* parent = nullptr);

    // Over the application's updater.
    static UpdaterController& shared();

    platform::SoftwareUpdater& updater() const { return updater_; }
    // Follows the updater's own value from the moment this is made.
    bool canCheckForUpdates() const { return canCheckForUpdates_; }

signals:
    void canCheckForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool canCheck);

    platform::SoftwareUpdater& updater_;
    bool canCheckForUpdates_ = false;
};

}  // namespace pelmora
