/*
 * Each call holds the one mutex for its whole body, so watchers on different threads can share the
 * name set and the seeded flag.
 */
#include "intake/SeenNames.h"

namespace pelmora {

bool SeenNames::contains(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return names_.contains(name);
}

bool SeenNames::insert(const std::string& name) {
    std::lock_guard lock(mutex_);
    return names_.insert(name).second;
}

bool SeenNames::wasSeeded() const {
    std::lock_guard lock(mutex_);
    return seeded_;
}

void SeenNames::markSeeded() {
    std::lock_guard lock(mutex_);
    seeded_ = true;
}

}  // namespace pelmora
