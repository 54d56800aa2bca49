#pragma once

#include <functional>
#include <vector>

namespace pelmora::platform {

// The software updater: whether it can check for updates now (observable) and a request to
// check. Main thread only.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    // Calls `changed` with every new value of `canCheckForUpdates` from now on.
    virtual void observeCanCheckForUpdates(std::function<void(bool)> changed) = 0;

    // The application's updater. Software here is updated by the distribution's package
    // manager, never by the application itself: it can never check, and a check does
    // nothing (no code is ever downloaded or run).
    static SoftwareUpdater& standard();
};

// An updater for tests whose `canCheckForUpdates` is set by hand; it counts the checks.
class ScriptedSoftwareUpdater : public SoftwareUpdater {
public:
    bool canCheckForUpdates() const override { return canCheck_; }
    void checkForUpdates() override { ++checks_; }
    void observeCanCheckForUpdates(std::function<void(bool)> changed) override {
        observers_.push_back(std::move(changed));
    }

    void setCanCheckForUpdates(bool canCheck);
    int checks() const { return checks_; }

private:
    bool canCheck_ = false;
    int checks_ = 0;
    std::vector<std::function<void(bool)>> observers_;
};

}  // namespace pelmora::platform
