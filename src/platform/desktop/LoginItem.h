#pragma once

#include <filesystem>
#include <string>

namespace pelmora::platform {

// Starting the application when the user logs in. Main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Both throw FileError when the change could not be made.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    // Whether the application starts at login now.
    virtual bool isEnabled() const = 0;

    // The XDG autostart entry of this application, starting this executable.
    static LoginItem& standard();
};

// An XDG autostart entry: `<folder>/<id>.desktop`, written atomically. It counts as
// enabled when the file exists, parses as a desktop entry and is neither hidden nor
// switched off. Registering creates the autostart folder when it is missing; unregistering
// removes the entry, and an entry that is not there is left as it is.
class AutostartLoginItem final : public LoginItem {
public:
    AutostartLoginItem(std::filesystem::path folder, std::string id, std::string displayName,
                       std::filesystem::path executable);

    void registerItem() override;
    void unregisterItem() override;
    bool isEnabled() const override;

    std::filesystem::path file() const { return folder_ / (id_ + ".desktop"); }

private:
    std::filesystem::path folder_;
    std::string id_;
    std::string displayName_;
    std::filesystem::path executable_;
};

// $XDG_CONFIG_HOME/autostart when that is an absolute path, else <home>/.config/autostart.
std::filesystem::path autostartFolder();

// `argument` as one argument of a desktop entry's Exec key, escaped for the key's string
// value: quoted when it holds a reserved character, with % doubled.
std::string desktopExecArgument(const std::string& argument);

}  // namespace pelmora::platform
