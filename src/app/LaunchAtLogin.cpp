#include "app/LaunchAtLogin.h"

#include "platform/desktop/FileError.h"
#include "platform/desktop/LoginItem.h"
#include "platform/tasks/Observation.h"

namespace pelmora {

LaunchAtLogin::LaunchAtLogin(platform::LoginItem& item, QObject* parent)
    : QObject(parent), item_(item), isEnabled_(item.isEnabled()) {}

LaunchAtLogin& LaunchAtLogin::shared() {
    static auto* instance = new LaunchAtLogin(platform::LoginItem::standard());
    return *instance;
}

void LaunchAtLogin::setEnabled(bool enabled) {
    try {
        if (enabled) item_.registerItem();
        else item_.unregisterItem();
    } catch (const platform::FileError&) {
        // The toggle falls back to what the login item is; there is nothing to tell.
    }
    platform::assignProperty(this, isEnabled_, item_.isEnabled(), &LaunchAtLogin::isEnabledChanged);
}

}  // namespace pelmora
