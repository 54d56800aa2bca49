#pragma once

#include <mutex>
#include <string>
#include <unordered_set>

namespace pelmora {

// The names of the files of one folder that screenshot watchers have already considered:
// the last path component, exact bytes. It only grows. The watchers of one folder share it
// one after another, so that a watcher attaching to the folder again never considers a
// file an earlier one already had, and nothing is reported twice. Safe on any thread.
class SeenNames {
public:
    bool contains(const std::string& name) const;
    // False when the name was already there.
    bool insert(const std::string& name);

    // Whether a watcher has attached to the folder and put the names it found there in:
    // until then, what is in the folder was never looked at.
    bool wasSeeded() const;
    void markSeeded();

private:
    mutable std::mutex mutex_;
    std::unordered_set<std::string> names_;
    bool seeded_ = false;
};

}  // namespace pelmora
