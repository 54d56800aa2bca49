/*
 * Hands folders and web or mail addresses to other programs. Every open goes through isOpenableURL
 * or a folder check first. revealFile asks the file manager over D-Bus and falls back to opening
 * the folder when no bus is connected or the call answers with an error. Pending calls belong to
 * an object the workspace owns. RecordingWorkspace only logs requests and gives the same answers
 * the gate would give.
 */
#include "platform/desktop/Workspace.h"

#include <system_error>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>

namespace pelmora::platform {
namespace {

QUrl folderURL(const std::filesystem::path& folder) {
    return QUrl::fromLocalFile(QString::fromStdString(folder.string()));
}

// The error_code overload never throws. A path that cannot be checked counts as no folder, and
// links are followed.
bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

Workspace& Workspace::shared() {
    static DesktopWorkspace workspace;
    return workspace;
}

// The scheme is lowercased first, so "HTTPS" passes. A mailto needs a non-empty path, and http or
// https need a host. File and every other scheme are refused.
bool Workspace::isOpenableURL(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, Opener opener)
    : bus_(std::move(bus)), opener_(std::move(opener)), pendingAnswers_(std::make_unique<QObject>()) {
    // With no opener given, the desktop's URL handler is used.
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

DesktopWorkspace::~DesktopWorkspace() = default;

void DesktopWorkspace::revealFile(const std::filesystem::path& file) {
    std::error_code error;
    // If making the path absolute fails, the result is empty. The fallback then finds no folder
    // and opens nothing.
    const std::filesystem::path absolute = file.is_absolute() ? file : std::filesystem::absolute(file, error);
    const std::filesystem::path folder = absolute.parent_path();
    // Copied by value, so the fallback carries its own opener and folder into the answer handler.
    Opener opener = opener_;
    auto openFolderInstead = [opener, folder] {
        if (isFolder(folder)) opener(folderURL(folder));
    };
    if (!bus_.isConnected()) {
        openFolderInstead();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup identifier, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(absolute.string())).toString(QUrl::FullyEncoded)}
         << QString();
    // Parented to pendingAnswers_, so destroying the workspace deletes the watcher, and its
    // handler never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), pendingAnswers_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolderInstead](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) openFolderInstead();
                         // deleteLater is used because the watcher is still emitting when the
                         // handler runs.
                         finished->deleteLater();
                     });
}

bool DesktopWorkspace::openFolder(const std::filesystem::path& folder) {
    if (!isFolder(folder)) return false;
    return opener_(folderURL(folder));
}

bool DesktopWorkspace::openURL(const QUrl& url) {
    if (!isOpenableURL(url)) return false;
    return opener_(url);
}

void RecordingWorkspace::revealFile(const std::filesystem::path& file) {
    requests_.push_back({Request::Kind::revealFile, file.string()});
}

bool RecordingWorkspace::openFolder(const std::filesystem::path& folder) {
    requests_.push_back({Request::Kind::openFolder, folder.string()});
    // Always true, whether or not the folder exists.
    return true;
}

bool RecordingWorkspace::openURL(const QUrl& url) {
    requests_.push_back({Request::Kind::openURL, url.toString().toStdString()});
    // Answers as DesktopWorkspace would, but hands nothing on.
    return isOpenableURL(url);
}

}  // namespace pelmora::platform
