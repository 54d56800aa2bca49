#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmora::platform {

// The threads that split one render's rows between them. The calling thread always works
// on its own job too, so a job finishes even when every pool thread is busy elsewhere (two
// preview lanes, an export and the thumbnails share the pool) and nested use cannot
// deadlock. Jobs started inside an `Urgent` scope (the preview that follows the pointer)
// go first: the pool's threads leave other jobs between chunks to take them.
class RenderPool {
public:
    // While one lives on a thread, the jobs that thread starts, and the jobs their rows
    // start in turn, are urgent. Restores the thread's earlier state when it ends.
    class Urgent {
    public:
        explicit Urgent(bool urgent = true);
        ~Urgent();
        Urgent(const Urgent&) = delete;
        Urgent& operator=(const Urgent&) = delete;

    private:
        bool saved_;
    };

    // A whole urgent render on this thread: its jobs are urgent (as in an `Urgent` scope),
    // and while one of these lives on any thread, a render that can come second (the settled
    // preview of a change whose fast one is being drawn) waits at its start in
    // `waitForUrgentRenders` rather than share the cores, which would make both late.
    class UrgentRender {
    public:
        UrgentRender();
        ~UrgentRender();
        UrgentRender(const UrgentRender&) = delete;
        UrgentRender& operator=(const UrgentRender&) = delete;

    private:
        Urgent jobs_;
    };

    // Returns once no UrgentRender lives, or after `limit` whatever runs.
    static void waitForUrgentRenders(std::chrono::milliseconds limit);

    explicit RenderPool(int threadCount);
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    // One pool for the process: a thread for each CPU the process may use, less one for the
    // caller, who works too (at least one thread).
    static RenderPool& shared();

    int threadCount() const { return int(threads_.size()); }

    // Calls body(begin, end) on consecutive ranges covering [0, count), each at least
    // `grain` long (the last may be shorter), and returns when all have run. The first
    // exception a body throws is rethrown here after the others have finished.
    void parallelFor(int count, int grain, const std::function<void(int, int)>& body);

private:
    struct Job;
    void work();
    // Runs the job's chunks until none is left; a pool thread on an ordinary job stops
    // between chunks when an urgent job waits.
    void runChunks(Job& job, bool yieldsToUrgent);
    // Puts the job behind the others of its kind: urgent jobs before every ordinary one.
    void enqueue(std::shared_ptr<Job> job);
    void countUrgent();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    // Urgent jobs in the queue, read between chunks without the lock.
    std::atomic<int> urgentQueued_{0};
    std::vector<std::thread> threads_;
};

}  // namespace pelmora::platform
