#pragma once

#include <functional>

#include "platform/tasks/Tasks.h"

namespace pelmora::bench {

// Runs every job at once on the calling thread, so each change's render has finished (with
// no image) before the next change: every change then launches a fresh fast request, and only
// the main thread's share of an edit is timed.
class InlineTaskRunner final : public platform::TaskRunner {
public:
    void detached(platform::TaskPriority, std::function<void()> job) override { job(); }
    void onMain(QObject*, std::function<void()> job) override { job(); }
};

}  // namespace pelmora::bench
