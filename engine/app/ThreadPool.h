// The engine's fixed set of worker threads. The application runs each physics job on it as one
// task, always on the first worker, and the job spreads every step over the workers.
//
// Two ways to hand out work: RunTask/Parallelize queue Tasks (a heap object each), and ParallelFor
// runs a batch of indices, allocating nothing. A batch is cut into contiguous units of indices and
// the units into one contiguous lane per thread, ranked from the calling thread: each thread runs
// its own lane and only then takes units from the back of the others'. The same count on the same
// pool so gives each thread the same objects every time, and their state stays in its core's
// cache; a thread held up by the machine still cannot stall the batch. A physics frame has 66
// barriers, so the step uses ParallelFor, and workers poll for the next batch for a short while
// after each piece of work before they block again.
//
// Depends on moodycamel's BlockingConcurrentQueue: a lock-free multi-producer, multi-consumer
// queue whose blocking take parks idle workers on a semaphore, so they use no processor time.
#pragma once

// GCC's thread sanitizer does not model std::atomic_thread_fence and warns (-Wtsan, an error
// under -Werror) wherever the queue's templates use one, including at instantiation in files
// that include this header. The queue's fences pair with atomic operations that the sanitizer
// does see, so the warning is silenced rather than the queue replaced.
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Utils {

/// A function with its own done flag, so whoever holds the task can wait for exactly that task.
/// Created only by ThreadPool::RunTask.
class Task {
public:
    explicit Task(const std::function<void()>& f) : fn(f) {}

    /// Blocks until fn has returned; returns at once if it already has.
    void Wait();
    /// True once fn has returned.
    bool IsDone();

    std::function<void()> fn;
    bool done = false; ///< guarded by doneMutex
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    /// Mirror of done (set just before it) that a waiting thread can poll without the mutex.
    std::atomic<bool> finished{false};
    /// Set by the one thread that runs fn: a worker that takes the task from the queue, or the
    /// thread that queued it and is waiting for it (see ThreadPool::Parallelize).
    std::atomic<bool> claimed{false};
    bool TryClaim() { return !claimed.exchange(true, std::memory_order_acq_rel); }
};

class ThreadPool {
public:
    /// The queue's own spin before it blocks is left out: a worker reaches the take only after
    /// polling for work, or when no work follows before the next job.
    struct QueueTraits : moodycamel::ConcurrentQueueDefaultTraits {
        static const int MAX_SEMA_SPINS = 100;
    };
    using TaskQueue = moodycamel::BlockingConcurrentQueue<std::shared_ptr<Task>, QueueTraits>;

    /// Workers for h hardware threads: 1 for h <= 2, h - 1 for 3..7, 8 for 8 or more.
    static int WorkerCountForHardware(unsigned hardwareThreads);
    /// The table's count, replaced by a NORVIK_WORKERS value that is a whole number >= 1
    /// (digits only); any other value, or nullptr, leaves the table's count.
    static int ResolveWorkerCount(unsigned hardwareThreads, const char* workersOverride);
    /// Reads the hardware thread count (0 when unknown) and NORVIK_WORKERS, prints
    /// "Logical cores - h" and returns a new pool.
    static ThreadPool* DetectNumWorkersAndCreate();
    /// As above with an injected hardware thread count and override (tests).
    static ThreadPool* DetectNumWorkersAndCreate(unsigned hardwareThreads, const char* workersOverride);

    /// Starts workerCount (>= 1) worker threads.
    explicit ThreadPool(int workerCount);
    /// Stops and joins every worker; a task still queued after the last worker exits never runs.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// Queues a copy of fn (waking at most one idle worker) and returns its task at once. May be
    /// called from any thread, including a worker running a task. An exception fn throws is kept
    /// as the engine's last error; the task still counts as done.
    std::shared_ptr<Task> RunTask(const std::function<void()>& fn);
    /// As RunTask, but the task always runs on the first worker (with one worker, the one that
    /// also serves the shared queue). A job launched every frame then stays on one thread, whose
    /// caches still hold the state it stepped the frame before.
    std::shared_ptr<Task> RunOnFirstWorker(const std::function<void()>& fn);
    /// Runs every function and returns when all have finished: fns[0] on the calling thread, the
    /// rest as tasks. The calling thread then runs each of its own tasks that no worker has
    /// started yet, so a task that parallelizes cannot deadlock the pool, even with one worker.
    void Parallelize(const std::vector<std::function<void()>>& fns);
    /// Calls fn(context, i) once for every i in [0, count) and returns when all calls have
    /// returned. The indices are cut into min(count, 8 lanes) contiguous units and the units into
    /// lanes, one per thread that can take part (the calling thread and every other worker); the
    /// calling thread takes part, workers that are polling join at once, and blocked workers are
    /// woken only for lanes the others leave. Allocates nothing. An exception fn throws is kept as
    /// the engine's last error. A call made while another ParallelFor runs (nested, or from a second
    /// thread) runs its indices on the calling thread alone, in order.
    void ParallelFor(int count, void (*fn)(void* context, int index), void* context);
    /// What workers do once they find nothing left to take in a batch: Poll for the next (a step
    /// of a job follows), or Sleep (it is the job's last; none follows before the next job).
    enum class BatchEnd { Poll, Sleep };
    /// As above, cut into at most maxBlocks units (at least 1): a batch of long calls gives each
    /// its own unit, so the threads balance better.
    void ParallelFor(int count, void (*fn)(void* context, int index), void* context, int maxBlocks,
                     BatchEnd after = BatchEnd::Poll);

    /// Wakes up to `count` blocked workers ahead of batches that follow soon (a job just queued):
    /// they poll for them, so the first batch need not wait for their wake-up, and it wakes no
    /// more than are still missing. The wake-up calls so also leave the job's own thread.
    void WakeForBatch(int count);

    /// Tells workers polling for the next batch that none follows soon (the end of a job): they
    /// block at once instead of at the end of their polling time.
    void ReleasePollers();

    int WorkerCount() const { return workerTotal; }

    bool stopping = false;
    /// Set before the first worker starts, so that a starting worker reads the final count.
    const int workerTotal;
    std::vector<std::thread> workers;
    /// An empty pointer is a wake-up item.
    TaskQueue queue;
    /// The first worker's own queue while there are other workers to serve the shared one.
    TaskQueue firstWorkerQueue;

private:
    /// The queue worker `index` takes its tasks from.
    TaskQueue& QueueOf(int index);
    void WorkerLoop(int index);
    /// Polls for a batch index or an item of `source` for a short while; true with an item taken.
    bool PollForWork(TaskQueue& source, std::shared_ptr<Task>& item);
    /// The thread's place in the pool: its worker index, or WorkerCount() for any other thread.
    int SlotOfThisThread() const;
    /// Runs units of the current batch, its own lane's first, then other lanes' from their back;
    /// the last unit of another lane only with mayTakeLast (its owner may be about to start it).
    /// True when it ran any.
    bool RunBatchWork(int slot, bool mayTakeLast);
    void RunUnit(int unit);
    bool BatchHasWork() const;
    uint32_t CurrentBatch() const;

    // The current batch. batchHeader packs the batch's number (high 32 bits), the calling thread's
    // slot and the lane count (16 bits each); each lane word packs the low 24 bits of the batch
    // number and its range of units not yet taken (front and back, 20 bits each), so a claim that
    // reaches a lane of a later batch fails. batchFn, batchContext, batchCount and batchUnits are
    // written before the header is published and rewritten only once batchPending (units not yet
    // finished) has dropped to 0, so a thread that claimed a unit reads them safely.
    struct alignas(64) Lane {
        std::atomic<uint64_t> word{0};
    };
    std::unique_ptr<Lane[]> lanes;
    std::atomic<uint64_t> batchHeader{0};
    std::atomic<int> batchPending{0};
    std::atomic<bool> batchBusy{false};
    uint32_t batchNumber = 0; ///< the caller's, under batchBusy
    void (*batchFn)(void*, int) = nullptr;
    void* batchContext = nullptr;
    int batchCount = 0;
    int batchUnits = 0;
    /// Raised by ReleasePollers; a polling worker that sees it change blocks.
    std::atomic<unsigned> pollEpoch{0};
    /// Workers blocked (or about to block) in the queue's take.
    std::atomic<int> sleepers{0};
    /// Workers polling for work (they find a new batch without being woken).
    std::atomic<int> polling{0};
    /// Wake-up items queued and not yet taken: workers about to poll.
    std::atomic<int> waking{0};
    /// Queues wake-up items for up to `count` blocked workers.
    void WakeSleepers(int count);
    /// Copies of one already-claimed task: queued to wake blocked workers for a batch; a worker
    /// that takes one finds nothing to run and goes back to polling.
    std::vector<std::shared_ptr<Task>> wakeTokens;
    /// Waits for a task that another thread is running: a short poll, then a block.
    static void WaitForRunningTask(Task& task);
    static void RunAndMarkDone(Task& task);
    static void RunCaught(const std::function<void()>& fn);
};

} // namespace Utils
