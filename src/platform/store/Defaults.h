#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QObject>
#include <nlohmann/json.hpp>

namespace pelmora::platform {

// A typed key-value store of user preferences, kept as one JSON document per store:
//   standard store   <folder>/defaults.json
//   named suite      <folder>/suites/<name>.json
//   foreign domain   a file of another application, read only
//   in memory        nothing on disk (tests)
// where <folder> is $XDG_CONFIG_HOME/pelmora (~/.config/pelmora when unset).
//
// Reads see the stored value of a key, or else its registered default. A typed read of a
// value of another type gives nothing, also when a registered default of the right type
// exists: the stored value is the value. Integers read only as integers; doubles read any
// number. Data values are kept as tagged base64 objects and read back byte for byte; they
// never read as strings, nor strings as data.
//
// Every member may be called from any thread. `changed` is emitted on the thread of the
// application (the main thread) after one or more changes, never from inside a write; a
// burst of changes may arrive as one signal. Writes replace the file whole (a temporary file
// in the same folder, synced, then renamed), so an interrupted write leaves the previous
// document. A document that is not a JSON object is renamed aside with a ".corrupt" suffix
// and the store starts empty; a file that cannot be read at all is never written over.
//
// One object per file: two objects over the same file do not see each other's later
// changes, and the last one to write replaces the other's document. Destroy a store on the
// application thread or once no signal is pending.
class Defaults : public QObject {
    Q_OBJECT

public:
    using Data = std::vector<std::uint8_t>;
    using StringArray = std::vector<std::string>;
    // A value as written or registered. A plain integer literal is an integer, a string
    // literal a string.
    using Value = std::variant<bool, std::int64_t, double, std::string, StringArray, Data>;

    ~Defaults() override;
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // $XDG_CONFIG_HOME/pelmora, or ~/.config/pelmora when that is unset, empty or relative.
    static std::filesystem::path folder();

    // The standard store of the process, over folder() as it is at first use.
    static Defaults& standard();

    // A new standard store over the given folder.
    static std::unique_ptr<Defaults> makeStandard(const std::filesystem::path& folder);
    // A named suite; none for a name that cannot name a file of its own (empty, a path
    // separator, a leading dot, a NUL).
    static std::unique_ptr<Defaults> makeSuite(std::string_view name,
                                               const std::filesystem::path& folder = Defaults::folder());
    // Another application's preferences, read from `file` as it is now; writes are refused.
    // A missing or unreadable file reads as empty and is left alone.
    static std::unique_ptr<Defaults> makeReadOnly(const std::filesystem::path& file);
    static std::unique_ptr<Defaults> makeInMemory();

    // The file behind the store; none in memory.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    bool isReadOnly() const { return readOnly_; }

    // Whether the key holds a stored or registered value of any type.
    bool contains(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<StringArray> stringArray(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;

    // Stores the value and writes the file. False when nothing was stored (a read-only
    // store; a double that is not finite or text that is not UTF-8, which JSON cannot hold)
    // or when the store changed in memory but could not be written to disk.
    bool set(std::string_view key, const Value& value);
    // Removes the stored value (a registered one shows again); false as for `set`.
    bool remove(std::string_view key);
    // Stores what `key` reads, whatever its type and also when no typed read accepts it,
    // under `toKey` as well, so a value this program cannot read is kept before it is
    // replaced. False when `key` holds nothing, or as for `set`.
    bool copy(std::string_view key, std::string_view toKey);

    // Fallback values under the stored ones; kept in memory only, replacing earlier
    // registrations of the same keys.
    void registerDefaults(const std::map<std::string, Value>& values);

signals:
    void changed();

private:
    Defaults(std::optional<std::filesystem::path> file, bool readOnly);

    void load();
    const nlohmann::json* lookUp(std::string_view key) const;
    bool change(std::string_view key, std::optional<nlohmann::json> value);
    bool persist();
    void announce();

    const std::optional<std::filesystem::path> file_;
    const bool readOnly_;

    mutable std::mutex mutex_;           // guards the members below up to writtenVersion_
    nlohmann::json stored_;              // a JSON object
    nlohmann::json registered_;          // a JSON object
    std::uint64_t version_ = 0;          // raised by every change of stored_
    bool writable_ = true;               // false when the file could not be read or set aside

    std::mutex fileMutex_;               // one writer of the file at a time
    std::uint64_t writtenVersion_ = 0;   // under fileMutex_: the version on disk

    std::atomic<bool> announcing_ = false;
};

}  // namespace pelmora::platform
