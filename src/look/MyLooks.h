#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "look/SavedLook.h"

namespace pelmora::platform {
class Defaults;
}

namespace pelmora {

// The user's saved looks: a cached list kept as one JSON document under "myLooks" in a
// defaults store. The list is read from the store once; afterwards only save() changes it.
// Safe to use from several threads; the lock inside is not re-entrant and is never held
// while calling out.
class MyLooks {
public:
    static constexpr std::size_t maximumCount = 5;
    static constexpr std::string_view key = "myLooks";
    // Where a stored document that cannot be read is kept before anything overwrites it, so
    // the looks in it are not lost for good.
    static constexpr std::string_view unreadableKey = "myLooks.unreadable";

    explicit MyLooks(platform::Defaults& store);
    MyLooks(const MyLooks&) = delete;
    MyLooks& operator=(const MyLooks&) = delete;

    // The store over appDefaults(), made once on first use.
    static MyLooks& shared();

    // The saved looks, at most five: on first use read from the store, where a missing or
    // unreadable document gives none.
    std::vector<SavedLook> load();

    // Makes the list (its first five) current and writes it to the store. False when it could
    // not be persisted (a number that is not finite, a name that is not UTF-8, a failed
    // write): the list stays current in memory and the stored document is left as it was.
    // When saves race, the store ends with the newest list.
    bool save(std::vector<SavedLook> looks);

    // "My " and the base name, followed by " 2", " 3" … when a saved look already has it.
    static std::string uniqueName(std::string_view baseName, const std::vector<SavedLook>& looks);

private:
    const std::vector<SavedLook>& loadLocked();

    platform::Defaults& store_;

    std::mutex lock_;                                // guards the two members below
    std::optional<std::vector<SavedLook>> cache_;
    std::uint64_t generation_ = 0;                   // raised by every save

    std::mutex writeLock_;                           // one writer at a time
    std::uint64_t writtenGeneration_ = 0;            // under writeLock_: the list in the store
};

}  // namespace pelmora
