#include "look/MyLooks.h"

#include <algorithm>

#include "look/AppDefaults.h"
#include "look/SavedLookJSON.h"
#include "platform/store/Defaults.h"
#include "platform/store/JSONCoding.h"
#include "platform/text/Text.h"

namespace pelmora {
namespace {

void keepFirstFive(std::vector<SavedLook>& looks) {
    if (looks.size() > MyLooks::maximumCount) looks.resize(MyLooks::maximumCount);
}

std::optional<platform::Defaults::Data> encodedDocument(const std::vector<SavedLook>& looks) {
    try {
        const std::string text = encodedSavedLooksText(looks);
        return platform::Defaults::Data(text.begin(), text.end());
    } catch (const platform::JSONEncodingError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<SavedLook>> decodedDocument(const platform::Defaults::Data& data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    try {
        return decodeSavedLooksText(text);
    } catch (const platform::JSONDecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool hasName(const std::vector<SavedLook>& looks, std::string_view name) {
    return std::any_of(looks.begin(), looks.end(), [&](const SavedLook& look) {
        return platform::canonicallyEqual(look.name, name);
    });
}

}  // namespace

MyLooks::MyLooks(platform::Defaults& store) : store_(store) {}

MyLooks& MyLooks::shared() {
    // Never destroyed: thumbnails may still read it while the process ends.
    static MyLooks* const instance = new MyLooks(appDefaults());
    return *instance;
}

std::vector<SavedLook> MyLooks::load() {
    std::lock_guard guard(lock_);
    return loadLocked();
}

const std::vector<SavedLook>& MyLooks::loadLocked() {
    if (cache_) return *cache_;
    std::vector<SavedLook> looks;
    if (store_.contains(key)) {
        const auto data = store_.data(key);
        if (auto decoded = data ? decodedDocument(*data) : std::nullopt) {
            looks = std::move(*decoded);
        } else {
            // The looks in it count as none, but the value is kept, whatever it holds,
            // before a save can overwrite it, so it can still be repaired.
            store_.copy(key, unreadableKey);
        }
    }
    keepFirstFive(looks);
    cache_ = std::move(looks);
    return *cache_;
}

bool MyLooks::save(std::vector<SavedLook> looks) {
    keepFirstFive(looks);
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        // Reading first keeps an unreadable stored document before it is overwritten.
        loadLocked();
        cache_ = looks;
        generation = ++generation_;
    }
    const auto data = encodedDocument(looks);
    if (!data) return false;

    std::lock_guard writing(writeLock_);
    // A newer list is in the store already; writing this one would undo it.
    if (generation < writtenGeneration_) return true;
    if (!store_.set(key, *data)) return false;
    writtenGeneration_ = generation;
    return true;
}

std::string MyLooks::uniqueName(std::string_view baseName, const std::vector<SavedLook>& looks) {
    const std::string candidate = "My " + std::string(baseName);
    if (!hasName(looks, candidate)) return candidate;
    for (std::size_t n = 2;; ++n) {
        std::string numbered = candidate + " " + std::to_string(n);
        if (!hasName(looks, numbered)) return numbered;
    }
}

}  // namespace pelmora
