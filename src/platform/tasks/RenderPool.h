#pragma once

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
// deadlock.
class RenderPool {
public:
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
    static void runChunks(Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pelmora::platform
