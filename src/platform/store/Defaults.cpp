#include "platform/store/Defaults.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/AtomicFile.h"
#include "platform/store/RegularFile.h"

namespace pelmora::platform {
namespace {

using nlohmann::json;

// Data values are objects with this one key, so no string or array is ever taken for data.
constexpr const char* dataTag = "$data";

// JSON text cannot hold invalid UTF-8; finding it at write time would make the whole
// document unwritable, so such text is refused when it is set.
bool isWritable(const json& value) {
    try {
        (void)value.dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

std::optional<json> encode(const Defaults::Value& value) {
    json encoded = std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Defaults::Data>) {
                const QByteArray bytes(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
                return json{{dataTag, bytes.toBase64().toStdString()}};
            } else {
                return json(v);
            }
        },
        value);
    if (encoded.is_number_float() && !std::isfinite(encoded.get<double>())) return std::nullopt;
    if (!isWritable(encoded)) return std::nullopt;
    return encoded;
}

// Equal when written alike: -0.0 and 0.0 differ, 1 and 1.0 differ, but a 1 read from a file
// (unsigned to the parser) is the same as a 1 set here.
bool same(const json& a, const json& b) { return a.dump() == b.dump(); }

constexpr std::size_t foreignDocumentLimit = 1024 * 1024;

// Deeper than any document this store writes (its values nest two levels at most), and
// shallow enough that handling the document never needs a deep recursion.
constexpr int maximumNesting = 64;

// Whether arrays and objects in the JSON text nest deeper than `limit`; strings are skipped
// so that brackets inside them do not count. Text that is not JSON may give any answer.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Renames an unreadable document to "<name>.corrupt" (or "<name>.<n>.corrupt" when an
// earlier one is kept there), so the user's data survives for inspection.
bool setAside(const std::filesystem::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? ".corrupt" : "." + std::to_string(n) + ".corrupt";
        struct stat existing {};
        if (::lstat(aside.c_str(), &existing) == 0) continue;
        if (errno != ENOENT) return false;
        return ::rename(file.c_str(), aside.c_str()) == 0;
    }
    return false;
}

bool isUsableSuiteName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name.front() != '.' &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::filesystem::path homeFolder() {
    return std::filesystem::path(QFile::encodeName(QDir::homePath()).toStdString());
}

}  // namespace

Defaults::Defaults(std::optional<std::filesystem::path> file, bool readOnly)
    : file_(std::move(file)), readOnly_(readOnly), stored_(json::object()), registered_(json::object()) {
    // Signals are delivered through the application thread's event loop, whichever thread
    // made the store.
    if (auto* app = QCoreApplication::instance(); app && app->thread() != thread()) {
        moveToThread(app->thread());
    }
    load();
}

Defaults::~Defaults() = default;

std::filesystem::path Defaults::folder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative value is invalid and ignored.
    if (configHome && *configHome && std::filesystem::path(configHome).is_absolute()) {
        return std::filesystem::path(configHome) / "pelmora";
    }
    return homeFolder() / ".config" / "pelmora";
}

Defaults& Defaults::standard() {
    // Never destroyed: it may be used until the very end of the process.
    static Defaults* const shared = makeStandard(folder()).release();
    return *shared;
}

std::unique_ptr<Defaults> Defaults::makeStandard(const std::filesystem::path& folder) {
    return std::unique_ptr<Defaults>(new Defaults(folder / "defaults.json", false));
}

std::unique_ptr<Defaults> Defaults::makeSuite(std::string_view name, const std::filesystem::path& folder) {
    if (!isUsableSuiteName(name)) return nullptr;
    return std::unique_ptr<Defaults>(new Defaults(folder / "suites" / (std::string(name) + ".json"), false));
}

std::unique_ptr<Defaults> Defaults::makeReadOnly(const std::filesystem::path& file) {
    return std::unique_ptr<Defaults>(new Defaults(file, true));
}

std::unique_ptr<Defaults> Defaults::makeInMemory() {
    return std::unique_ptr<Defaults>(new Defaults(std::nullopt, false));
}

void Defaults::load() {
    if (!file_) return;
    if (!readOnly_) removeStaleTemporaries(*file_);
    std::string bytes;
    // Another application's preferences are a few lines; one far larger is not read at all.
    const std::size_t limit = readOnly_ ? foreignDocumentLimit : std::numeric_limits<std::size_t>::max();
    switch (readRegularFile(*file_, limit, bytes)) {
    case FileReadOutcome::missing:
        return;
    case FileReadOutcome::refused:
    case FileReadOutcome::failed:
        // What could not be read must not be replaced by a document without it.
        writable_ = false;
        return;
    case FileReadOutcome::read:
        break;
    }
    json document = nestsDeeperThan(bytes, maximumNesting) ? json() : json::parse(bytes, nullptr, false);
    if (document.is_object()) {
        stored_ = std::move(document);
        return;
    }
    // Another application's file is never touched.
    if (!readOnly_ && !setAside(*file_)) writable_ = false;
}

const json* Defaults::lookUp(std::string_view key) const {
    const std::string name(key);
    if (auto it = stored_.find(name); it != stored_.end()) return &*it;
    if (auto it = registered_.find(name); it != registered_.end()) return &*it;
    return nullptr;
}

bool Defaults::contains(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return lookUp(key) != nullptr;
}

std::optional<bool> Defaults::boolValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> Defaults::integer(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

std::optional<double> Defaults::doubleValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<Defaults::StringArray> Defaults::stringArray(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_array()) return std::nullopt;
    StringArray strings;
    strings.reserve(value->size());
    for (const json& element : *value) {
        if (!element.is_string()) return std::nullopt;
        strings.push_back(element.get<std::string>());
    }
    return strings;
}

std::optional<Defaults::Data> Defaults::data(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const json* value = lookUp(key);
    if (!value || !value->is_object() || value->size() != 1) return std::nullopt;
    const auto tagged = value->find(dataTag);
    if (tagged == value->end() || !tagged->is_string()) return std::nullopt;
    const auto& text = tagged->get_ref<const std::string&>();
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(decoded.decoded.constData());
    return Data(begin, begin + decoded.decoded.size());
}

bool Defaults::set(std::string_view key, const Value& value) {
    if (readOnly_ || !isWritable(json(key))) return false;
    std::optional<json> encoded = encode(value);
    if (!encoded) return false;
    return change(key, std::move(encoded));
}

bool Defaults::remove(std::string_view key) {
    if (readOnly_) return false;
    return change(key, std::nullopt);
}

bool Defaults::copy(std::string_view key, std::string_view toKey) {
    if (readOnly_ || !isWritable(json(toKey))) return false;
    std::optional<json> value;
    {
        std::lock_guard lock(mutex_);
        if (const json* found = lookUp(key)) value = *found;
    }
    if (!value) return false;
    return change(toKey, std::move(value));
}

bool Defaults::change(std::string_view key, std::optional<json> value) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const std::string name(key);
        const auto current = stored_.find(name);
        if (value) {
            changed = current == stored_.end() || !same(*current, *value);
            if (changed) stored_[name] = std::move(*value);
        } else if (current != stored_.end()) {
            stored_.erase(current);
            changed = true;
        }
        if (changed) ++version_;
    }
    if (changed) announce();
    // Also when nothing changed: an earlier failed write is retried, and the answer says
    // whether the store is on disk now.
    return persist();
}

bool Defaults::persist() {
    if (!file_) return true;
    std::lock_guard fileLock(fileMutex_);
    std::string text;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(mutex_);
        if (!writable_) return false;
        if (version_ == writtenVersion_) return true;
        version = version_;
        try {
            text = stored_.dump() + "\n";
        } catch (const json::exception&) {
            return false;
        }
    }
    // Writers take the newest document each, so whichever writes last leaves every change.
    if (!writeFileAtomically(*file_, text)) return false;
    writtenVersion_ = version;
    return true;
}

void Defaults::registerDefaults(const std::map<std::string, Value>& values) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : values) {
            std::optional<json> encoded = encode(value);
            if (!encoded || !isWritable(json(key))) continue;
            const auto current = registered_.find(key);
            if (current != registered_.end() && same(*current, *encoded)) continue;
            registered_[key] = std::move(*encoded);
            changed = true;
        }
    }
    if (changed) announce();
}

void Defaults::announce() {
    if (!QCoreApplication::instance()) return;
    // One pending signal covers every change made before it is delivered.
    if (announcing_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            announcing_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

}  // namespace pelmora::platform
