#include "platform/desktop/Pasteboard.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {
namespace {

// Enough of a file to recognise its type by content.
constexpr std::size_t sniffBytes = 4096;

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The file opened for reading when it is a regular file. O_NONBLOCK keeps a FIFO's open
// from waiting for a writer; the type is then checked on what was opened.
bool openRegularFile(const std::filesystem::path& file, OpenFile& opened) {
    opened.fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened.fd < 0) return false;
    struct stat info {};
    return ::fstat(opened.fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool isImageType(const QMimeType& type) {
    if (type.name().startsWith(QLatin1String("image/"))) return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString& name) { return name.startsWith(QLatin1String("image/")); });
}

std::optional<ImageProperties> dataProperties(const std::vector<std::uint8_t>& bytes) {
    try {
        return ImageIO::properties(std::span<const std::uint8_t>(bytes));
    } catch (const ImageIOError&) {
        return std::nullopt;
    }
}

// The first image data whose header can be read, with its size.
std::optional<PasteboardImageData> firstReadableData(const PasteboardContents& contents) {
    for (std::string_view type : Pasteboard::imageDataTypes) {
        const auto found = contents.data.find(std::string(type));
        if (found == contents.data.end()) continue;
        if (auto properties = dataProperties(found->second)) return PasteboardImageData{found->second, *properties};
    }
    return std::nullopt;
}

bool isPNG(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() > signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The paths of "file:" URLs; others are no files of ours.
void appendLocalFiles(const QList<QUrl>& urls, std::vector<std::filesystem::path>& files) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.emplace_back(url.toLocalFile().toStdString());
    }
}

// File managers that copy files put them on the clipboard either as a URI list or as
// "copy" or "cut" followed by one URI a line.
std::vector<std::filesystem::path> filesOf(const QMimeData& mime) {
    std::vector<std::filesystem::path> files;
    if (mime.hasUrls()) appendLocalFiles(mime.urls(), files);
    static const QString copiedFiles = QStringLiteral("x-special/gnome-copied-files");
    if (files.empty() && mime.hasFormat(copiedFiles)) {
        const QList<QByteArray> lines = mime.data(copiedFiles).split('\n');
        QList<QUrl> urls;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines[i].trimmed().isEmpty()) urls.append(QUrl::fromEncoded(lines[i].trimmed()));
        }
        appendLocalFiles(urls, files);
    }
    return files;
}

class SystemPasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override {
        PasteboardContents contents;
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime) return contents;
        contents.files = filesOf(*mime);
        for (std::string_view type : imageDataTypes) {
            const QString name = QString::fromLatin1(type.data(), qsizetype(type.size()));
            if (!mime->hasFormat(name)) continue;
            const QByteArray bytes = mime->data(name);
            contents.data[std::string(type)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }
        return contents;
    }

protected:
    void replaceWithPNG(std::span<const std::uint8_t> png) override {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(pngType),
                      QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setMimeData(mime);
    }
};

}  // namespace

bool Pasteboard::writePNG(std::span<const std::uint8_t> png) {
    if (!isPNG(png)) return false;
    replaceWithPNG(png);
    return true;
}

std::optional<PasteboardImage> Pasteboard::readImage() const {
    const PasteboardContents current = contents();
    for (const auto& file : current.files) {
        if (isImageFile(file)) return PasteboardFile{file};
    }
    auto data = firstReadableData(current);
    if (!data || !data->properties.withinLimits()) return std::nullopt;
    return std::move(*data);
}

bool Pasteboard::isTooLarge() const {
    const PasteboardContents current = contents();
    if (!current.files.empty()) {
        const std::optional<ImageProperties> size = imageFileProperties(current.files.front());
        return size && size->statesTooLarge();
    }
    // A header stating an empty side is unreadable rather than large: it gets the plain
    // could-not-read text.
    const std::optional<PasteboardImageData> data = firstReadableData(current);
    return data && data->properties.statesTooLarge();
}

Pasteboard& Pasteboard::general() {
    static SystemPasteboard pasteboard;
    return pasteboard;
}

void MemoryPasteboard::replaceWithPNG(std::span<const std::uint8_t> png) {
    contents_ = PasteboardContents{};
    contents_.data[pngType] = std::vector<std::uint8_t>(png.begin(), png.end());
    ++writeCount_;
}

bool isImageFile(const std::filesystem::path& file) {
    OpenFile opened;
    if (!openRegularFile(file, opened)) return false;
    QByteArray head(qsizetype(sniffBytes), Qt::Uninitialized);
    const ssize_t n = ::read(opened.fd, head.data(), sniffBytes);
    if (n < 0) return false;
    head.resize(n);
    static const QMimeDatabase database;
    return isImageType(database.mimeTypeForFileNameAndData(QString::fromStdString(file.filename().string()), head));
}

std::optional<ImageProperties> imageFileProperties(const std::filesystem::path& file) {
    OpenFile opened;
    if (!openRegularFile(file, opened)) return std::nullopt;
    try {
        // Read through the descriptor already checked, so a name swapped for a FIFO in the
        // meantime cannot be opened instead.
        return ImageIO::properties(std::filesystem::path("/proc/self/fd") / std::to_string(opened.fd));
    } catch (const ImageIOError&) {
        return std::nullopt;
    }
}

}  // namespace pelmora::platform
