#include "platform/tasks/RenderPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/tasks/CpuCount.h"

namespace pelmora::platform {

struct RenderPool::Job {
    int count = 0;
    int chunk = 1;
    int chunks = 0;
    const std::function<void(int, int)>* body = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr error;

    bool exhausted() const { return next.load(std::memory_order_relaxed) >= chunks; }
};

RenderPool::RenderPool(int threadCount) {
    for (int i = 0; i < threadCount; ++i) threads_.emplace_back([this] { work(); });
}

RenderPool::~RenderPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

RenderPool& RenderPool::shared() {
    static RenderPool pool(std::max(1, usableCpuCount() - 1));
    return pool;
}

void RenderPool::runChunks(Job& job) {
    for (;;) {
        const int index = job.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= job.chunks) return;
        const int begin = index * job.chunk;
        const int end = std::min(job.count, begin + job.chunk);
        try {
            (*job.body)(begin, end);
        } catch (...) {
            std::lock_guard lock(job.mutex);
            if (!job.error) job.error = std::current_exception();
        }
        if (job.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == job.chunks) {
            std::lock_guard lock(job.mutex);
            job.done.notify_all();
        }
    }
}

void RenderPool::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = jobs_.front();
            // Rotate so concurrent jobs share the threads instead of queueing behind each other.
            jobs_.pop_front();
            if (!job->exhausted()) jobs_.push_back(job);
        }
        runChunks(*job);
        std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [](const auto& j) { return j->exhausted(); });
    }
}

void RenderPool::parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    grain = std::max(1, grain);
    const int parts = threadCount() + 1;
    // A few chunks per thread balance uneven rows without much bookkeeping.
    const int chunk = std::max(grain, (count + 4 * parts - 1) / (4 * parts));
    const int chunks = (count + chunk - 1) / chunk;
    if (chunks == 1 || threads_.empty()) {
        body(0, count);
        return;
    }
    auto job = std::make_shared<Job>();
    job->count = count;
    job->chunk = chunk;
    job->chunks = chunks;
    job->body = &body;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    // Only as many threads as there are chunks beside the caller's: waking the others
    // costs their start-up for nothing, which on few cores is time taken from the work.
    const int helpers = std::min(threadCount(), chunks - 1);
    if (helpers == threadCount()) {
        wake_.notify_all();
    } else {
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }
    runChunks(*job);
    {
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished.load(std::memory_order_acquire) == chunks; });
    }
    if (job->error) std::rethrow_exception(job->error);
}

}  // namespace pelmora::platform
