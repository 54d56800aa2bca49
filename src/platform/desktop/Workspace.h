#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QUrl>

class QObject;

namespace pelmora::platform {

// Shows files and opens addresses in other programs. Only a folder, a web address (http,
// https) or a mail address (mailto) is ever handed on, so a path or URL that came from
// outside can never make the desktop run a program or open a document. Results say
// whether the request was handed on, not whether anything appeared. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Shows the file selected in the file manager; where none answers, opens its folder.
    virtual void revealFile(const std::filesystem::path& file) = 0;
    // Opens an existing folder in the file manager; false for anything that is no folder.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
    // Opens an http, https or mailto address; false for any other scheme.
    virtual bool openURL(const QUrl& url) = 0;

    static Workspace& shared();

    // Whether `url` is one that openURL hands on.
    static bool isOpenableURL(const QUrl& url);
};

// The desktop's own workspace: the file manager through the session bus's
// org.freedesktop.FileManager1 ShowItems call (without waiting for its answer), folders and
// addresses through the desktop's URL handler. An answer still awaited when it is
// destroyed is dropped.
class DesktopWorkspace : public Workspace {
public:
    using Opener = std::function<bool(const QUrl&)>;

    // `bus` is where the file manager is asked; `opener` opens URLs (the desktop's handler
    // unless given).
    explicit DesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(), Opener opener = {});
    ~DesktopWorkspace() override;

    void revealFile(const std::filesystem::path& file) override;
    bool openFolder(const std::filesystem::path& folder) override;
    bool openURL(const QUrl& url) override;

private:
    QDBusConnection bus_;
    Opener opener_;
    std::unique_ptr<QObject> pendingAnswers_;  // parent of the file manager calls still awaited
};

// A workspace for tests: records each request and hands nothing on.
class RecordingWorkspace : public Workspace {
public:
    struct Request {
        enum class Kind { revealFile, openFolder, openURL };
        Kind kind;
        std::string target;  // the path, or the URL as text
        bool operator==(const Request&) const = default;
    };

    void revealFile(const std::filesystem::path& file) override;
    bool openFolder(const std::filesystem::path& folder) override;
    bool openURL(const QUrl& url) override;

    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<Request> requests_;
};

}  // namespace pelmora::platform
