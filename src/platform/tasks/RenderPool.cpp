#include "platform/tasks/RenderPool.h"

#include <algorithm>
#include <exception>

#include "platform/tasks/CpuCount.h"

namespace pelmora::platform {

namespace {

thread_local bool urgentHere = false;

// Urgent whole renders running now, process-wide.
struct UrgentRenders {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

UrgentRenders& urgentRenders() {
    // Never destroyed, like the pool: background renders may outlive the statics at exit.
    static auto* renders = new UrgentRenders;
    return *renders;
}

}  // namespace

RenderPool::Urgent::Urgent(bool urgent) : saved_(urgentHere) { urgentHere = urgent; }

RenderPool::Urgent::~Urgent() { urgentHere = saved_; }

struct RenderPool::Job {
    bool urgent = false;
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

RenderPool::UrgentRender::UrgentRender() {
    UrgentRenders& renders = urgentRenders();
    std::lock_guard lock(renders.mutex);
    ++renders.running;
}

RenderPool::UrgentRender::~UrgentRender() {
    UrgentRenders& renders = urgentRenders();
    {
        std::lock_guard lock(renders.mutex);
        --renders.running;
    }
    renders.ended.notify_all();
}

void RenderPool::waitForUrgentRenders(std::chrono::milliseconds limit) {
    UrgentRenders& renders = urgentRenders();
    std::unique_lock lock(renders.mutex);
    renders.ended.wait_for(lock, limit, [&renders] { return renders.running == 0; });
}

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
    // Never destroyed: background jobs may still be rendering while the process exits, and
    // a pool taken down under them would queue their rows into freed memory.
    static auto* pool = new RenderPool(std::max(1, usableCpuCount() - 1));
    return *pool;
}

void RenderPool::enqueue(std::shared_ptr<Job> job) {
    auto at = jobs_.end();
    if (job->urgent) at = std::find_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return !j->urgent; });
    jobs_.insert(at, std::move(job));
    countUrgent();
}

void RenderPool::countUrgent() {
    urgentQueued_.store(int(std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->urgent; })),
                        std::memory_order_relaxed);
}

void RenderPool::runChunks(Job& job, bool yieldsToUrgent) {
    for (;;) {
        if (yieldsToUrgent && !job.urgent && urgentQueued_.load(std::memory_order_relaxed) > 0) return;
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
            if (job->exhausted()) {
                countUrgent();
            } else {
                enqueue(job);
            }
        }
        {
            // Rows of an urgent job that start jobs of their own start urgent ones.
            const Urgent scope(job->urgent);
            runChunks(*job, true);
        }
        std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [](const auto& j) { return j->exhausted(); });
        countUrgent();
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
    job->urgent = urgentHere;
    job->count = count;
    job->chunk = chunk;
    job->chunks = chunks;
    job->body = &body;
    {
        std::lock_guard lock(mutex_);
        enqueue(job);
    }
    // Only as many threads as there are chunks beside the caller's: waking the others
    // costs their start-up for nothing, which on few cores is time taken from the work.
    const int helpers = std::min(threadCount(), chunks - 1);
    if (helpers == threadCount()) {
        wake_.notify_all();
    } else {
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }
    runChunks(*job, false);
    {
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished.load(std::memory_order_acquire) == chunks; });
    }
    if (job->error) std::rethrow_exception(job->error);
}

}  // namespace pelmora::platform
