#pragma once

#include "platform/desktop/FileError.h"
#include "platform/desktop/LoginItem.h"

namespace pelmora::testing {

// A login item that does what it is told, or refuses the way a system can.
class ScriptedLoginItem final : public platform::LoginItem {
public:
    bool refuses = false;
    bool enabled = false;

    void registerItem() override {
        if (refuses) throw platform::FileError(platform::FileError::Kind::permissionDenied, "autostart");
        enabled = true;
    }
    void unregisterItem() override {
        if (!enabled) throw platform::FileError(platform::FileError::Kind::other, "autostart");
        enabled = false;
    }
    bool isEnabled() const override { return enabled; }
};

}  // namespace pelmora::testing
