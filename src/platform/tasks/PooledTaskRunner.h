#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QThreadPool>

#include "platform/tasks/Tasks.h"

namespace pelmora::platform {

// Runs background jobs of both priorities on one budget of threads, so previews,
// thumbnails and outputs that overlap never ask for more threads than the budget. A free
// thread takes the oldest user-initiated job before any utility job, and utility jobs
// occupy at most half of the threads (at least one), so user-initiated work finds a
// thread soon even while thumbnails render. Main-thread work is posted to the application
// object and runs only if its context still exists when it comes up there.
class PooledTaskRunner final : public TaskRunner {
public:
    explicit PooledTaskRunner(int threadCount);
    ~PooledTaskRunner() override;

    void detached(TaskPriority priority, std::function<void()> job) override;
    void onMain(QObject* context, std::function<void()> job) override;

    int threadCount() const { return pool_.maxThreadCount(); }
    int utilityLimit() const { return utilityLimit_; }

    // Waits until every job has run; for tests and shutdown.
    void waitForDone();
    // Drops the utility jobs still waiting for a thread and waits for the jobs already
    // handed to one: for the end of the process, so that nothing renders while the
    // application object and its libraries go.
    void finishForExit();

private:
    void startUtility(std::function<void()> job);
    void utilityFinished();

    QThreadPool pool_;
    int utilityLimit_ = 1;
    std::mutex mutex_;
    int utilityRunning_ = 0;
    std::deque<std::function<void()>> utilityWaiting_;
};

}  // namespace pelmora::platform
