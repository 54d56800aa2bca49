#include "platform/desktop/SoftwareUpdater.h"

namespace pelmora::platform {
namespace {

class PackageManagedUpdater final : public SoftwareUpdater {
public:
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    // The value never changes, so there is nothing to report later.
    void observeCanCheckForUpdates(std::function<void(bool)>) override {}
};

}  // namespace

SoftwareUpdater& SoftwareUpdater::standard() {
    static PackageManagedUpdater updater;
    return updater;
}

void ScriptedSoftwareUpdater::setCanCheckForUpdates(bool canCheck) {
    if (canCheck == canCheck_) return;
    canCheck_ = canCheck;
    for (const auto& observer : observers_) observer(canCheck);
}

}  // namespace pelmora::platform
