#pragma once

#include <QObject>

namespace pelmora {

namespace platform { class LoginItem; }

// Whether the application starts at login, for the General pane's toggle. The login item
// is the only truth: `isEnabled` is read from it when this is made and after each
// `setEnabled`, never kept apart from it. Main thread only.
class LaunchAtLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)

public:
    explicit LaunchAtLogin(platform::LoginItem& item, QObject* parent = nullptr);

    // Over the application's autostart entry.
    static LaunchAtLogin& shared();

    bool isEnabled() const { return isEnabled_; }
    // Registers or unregisters; a failure is dropped, and `isEnabled` then shows what the
    // login item really is, not what was asked.
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged();

private:
    platform::LoginItem& item_;
    bool isEnabled_ = false;
};

}  // namespace pelmora
