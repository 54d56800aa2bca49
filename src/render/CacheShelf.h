#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <utility>

namespace pelmora {

// A bounded list of key and value pairs, most recently used first. Lookups are linear
// scans with the key's full equality: shelves hold a handful of entries. Not safe against
// other threads on its own: the render cache holds its lock around each call, a lookup
// included, since a hit moves the entry to the front.
template <typename Key, typename Value>
class CacheShelf {
public:
    struct Entry {
        Key key;
        Value value;
    };

    explicit CacheShelf(std::size_t capacity) : capacity_(capacity) {}

    std::size_t capacity() const { return capacity_; }
    const std::list<Entry>& entries() const { return entries_; }

    // The value stored under an equal key, which then becomes the most recent entry.
    std::optional<Value> value(const Key& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().value;
            }
        }
        return std::nullopt;
    }

    // Stores the value as the most recent entry, replacing any entry with an equal key; the
    // least recently used entry leaves when the shelf grows past its capacity.
    void insert(Value value, Key key) {
        entries_.remove_if([&](const Entry& e) { return e.key == key; });
        entries_.push_front(Entry{std::move(key), std::move(value)});
        if (entries_.size() > capacity_) entries_.pop_back();
    }

    void removeAll() { entries_.clear(); }

private:
    std::size_t capacity_;
    std::list<Entry> entries_;
};

}  // namespace pelmora
