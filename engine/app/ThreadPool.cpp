#include "app/ThreadPool.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/LastError.h"

namespace Utils {
namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a worker polls for more work after its last piece before it blocks, and how long any
// waiting thread spins before it also yields its core at each check. Phases of a step are tens
// of microseconds apart, so workers stay awake through a job; between frames they block after
// this short spin. Yielding matters on a machine with more runnable threads than cores: a
// barrier waits for its slowest thread, and a waiter that spins on a core where a preempted
// worker is queued keeps that worker, and so the whole step, from going on.
constexpr auto kPollBeforeBlocking = std::chrono::microseconds(100);
constexpr auto kPollBeforeYielding = std::chrono::microseconds(10);

constexpr uint64_t PackBatch(uint32_t count, uint32_t next) {
    return (static_cast<uint64_t>(count) << 32) | next;
}

} // namespace

void Task::Wait() {
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [this] { return done; });
}

bool Task::IsDone() {
    std::lock_guard lock(doneMutex);
    return done;
}

int ThreadPool::WorkerCountForHardware(unsigned hardwareThreads) {
    if (hardwareThreads <= 2) {
        return 1;
    }
    if (hardwareThreads < 8) {
        // Leave one hardware thread to the game's main thread.
        return static_cast<int>(hardwareThreads) - 1;
    }
    return 8;
}

int ThreadPool::ResolveWorkerCount(unsigned hardwareThreads, const char* workersOverride) {
    if (workersOverride && *workersOverride) {
        const char* end = workersOverride + std::strlen(workersOverride);
        int value = 0;
        auto [ptr, ec] = std::from_chars(workersOverride, end, value);
        // Digits only: a sign, space, fraction or trailing text makes the value invalid.
        if (ec == std::errc() && ptr == end && value >= 1 && *workersOverride != '-' &&
            *workersOverride != '+') {
            return value;
        }
    }
    return WorkerCountForHardware(hardwareThreads);
}

ThreadPool* ThreadPool::DetectNumWorkersAndCreate() {
    return DetectNumWorkersAndCreate(std::thread::hardware_concurrency(), std::getenv("NORVIK_WORKERS"));
}

ThreadPool* ThreadPool::DetectNumWorkersAndCreate(unsigned hardwareThreads, const char* workersOverride) {
    std::cout << "Logical cores - " << hardwareThreads << std::endl;
    return new ThreadPool(ResolveWorkerCount(hardwareThreads, workersOverride));
}

ThreadPool::ThreadPool(int workerCount) {
    auto token = std::make_shared<Task>(std::function<void()>{});
    token->claimed.store(true, std::memory_order_relaxed);
    wakeTokens.assign(static_cast<size_t>(workerCount), token);
    workers.reserve(static_cast<size_t>(workerCount));
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([this] { WorkerLoop(); });
    }
}

ThreadPool::~ThreadPool() {
    // Written before the wake-up items are queued; taking an item hands the write over.
    stopping = true;
    for (size_t i = 0; i < workers.size(); ++i) {
        queue.enqueue(nullptr);
    }
    for (auto& worker : workers) {
        worker.join();
    }
}

void ThreadPool::RunCaught(const std::function<void()>& fn) {
    // An exception escaping a worker thread would terminate the host, and one escaping a step
    // function would leave its barrier waiting for ever; so a failing function keeps its message
    // as the engine's last error and the pass goes on.
    NorvikEngine::CallGuarded(fn);
}

void ThreadPool::RunAndMarkDone(Task& task) {
    RunCaught(task.fn);
    task.finished.store(true, std::memory_order_release);
    {
        std::lock_guard lock(task.doneMutex);
        task.done = true;
    }
    task.doneCondition.notify_all();
}

bool ThreadPool::BatchHasWork() const {
    const uint64_t state = batchState.load(std::memory_order_seq_cst);
    return static_cast<uint32_t>(state) < static_cast<uint32_t>(state >> 32);
}

bool ThreadPool::RunBatchIndex() {
    // A look before the claim: a polling worker reads the shared word until there is work and
    // writes it only to take a block, so spinning does not bounce its cache line.
    const uint64_t seen = batchState.load(std::memory_order_acquire);
    if (static_cast<uint32_t>(seen) >= static_cast<uint32_t>(seen >> 32)) {
        return false;
    }
    // One claim per block. Taking past the end only raises the low half, which the next batch
    // overwrites; a claim that lands on the next batch takes one of its blocks, whose function
    // was written before that batch was published.
    const uint64_t state = batchState.fetch_add(1, std::memory_order_acq_rel);
    const auto blocks = static_cast<uint32_t>(state >> 32);
    const auto block = static_cast<uint32_t>(state);
    if (block >= blocks) {
        return false;
    }
    void (*fn)(void*, int) = batchFn;
    void* context = batchContext;
    const int count = batchCount;
    const int first = static_cast<int>(static_cast<int64_t>(count) * block / blocks);
    const int last = static_cast<int>(static_cast<int64_t>(count) * (block + 1) / blocks);
    for (int i = first; i < last; ++i) {
        NorvikEngine::CallGuarded([&] { fn(context, i); });
    }
    batchPending.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

bool ThreadPool::PollForWork(std::shared_ptr<Task>& item) {
    auto since = std::chrono::steady_clock::now();
    const unsigned epoch = pollEpoch.load(std::memory_order_acquire);
    for (unsigned polls = 1;; ++polls) {
        if (RunBatchIndex()) {
            since = std::chrono::steady_clock::now();
            continue;
        }
        if (queue.try_dequeue(item)) {
            return true;
        }
        CpuRelax();
        // The job that kept the workers polling has ended: no batch follows before the next one.
        if (pollEpoch.load(std::memory_order_relaxed) != epoch) {
            return false;
        }
        if ((polls & 63u) == 0) {
            const auto idle = std::chrono::steady_clock::now() - since;
            if (idle > kPollBeforeBlocking) {
                return false;
            }
            if (idle > kPollBeforeYielding) {
                std::this_thread::yield();
            }
        }
    }
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::shared_ptr<Task> item;
        polling.fetch_add(1, std::memory_order_seq_cst);
        const bool taken = PollForWork(item);
        if (taken) {
            polling.fetch_sub(1, std::memory_order_seq_cst);
        } else {
            // Counted as a sleeper, and no longer as polling, before the last look at the batch:
            // a ParallelFor that publishes after that look sees the counts and queues a wake-up,
            // and one that counted this worker as polling published before the look (all four
            // operations are seq_cst).
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            polling.fetch_sub(1, std::memory_order_seq_cst);
            if (BatchHasWork()) {
                sleepers.fetch_sub(1, std::memory_order_seq_cst);
                continue;
            }
            queue.wait_dequeue(item);
            sleepers.fetch_sub(1, std::memory_order_seq_cst);
        }
        if (!item) {
            if (stopping) {
                return;
            }
            continue;
        }
        // The thread that queued the task may have run it already while waiting for it.
        if (item->TryClaim()) {
            RunAndMarkDone(*item);
        }
    }
}

std::shared_ptr<Task> ThreadPool::RunTask(const std::function<void()>& fn) {
    auto task = std::make_shared<Task>(fn);
    queue.enqueue(task);
    return task;
}

void ThreadPool::WaitForRunningTask(Task& task) {
    // A step's tasks are short and a frame has 66 barriers, so sleeping and being woken at each
    // barrier would cost more than the work: poll for a short while first. This happens only
    // inside a running job; idle workers sleep in the queue's take.
    constexpr int kPollsBeforeBlocking = 4000;
    for (int polls = 0; polls < kPollsBeforeBlocking; ++polls) {
        if (task.finished.load(std::memory_order_acquire)) {
            return;
        }
        CpuRelax();
    }
    task.Wait();
}

void ThreadPool::Parallelize(const std::vector<std::function<void()>>& fns) {
    if (fns.empty()) {
        return;
    }
    std::vector<std::shared_ptr<Task>> tasks;
    tasks.reserve(fns.size() - 1);
    for (size_t i = 1; i < fns.size(); ++i) {
        tasks.push_back(RunTask(fns[i]));
    }
    RunCaught(fns[0]);
    // Progress: the calling thread (often itself a worker running the physics job) runs every
    // one of its tasks that no worker has started, taking them from the back while workers take
    // from the front. It then waits only for tasks that are running on other threads; those in
    // turn only wait for tasks running elsewhere, so the waits form a tree and always finish,
    // whatever the number of workers. Claiming the task itself, rather than a queue entry, also
    // means a task handed to a worker that is still waking up does not hold up the barrier.
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        if ((*it)->TryClaim()) {
            RunAndMarkDone(**it);
        }
    }
    for (auto& task : tasks) {
        WaitForRunningTask(*task);
    }
}

void ThreadPool::ParallelFor(int count, void (*fn)(void* context, int index), void* context) {
    // Two blocks for each thread that can take part (the calling thread and every worker), so
    // that a thread held up by the machine leaves only a small share to the others.
    ParallelFor(count, fn, context, 2 * (WorkerCount() + 1));
}

void ThreadPool::ParallelFor(int count, void (*fn)(void* context, int index), void* context, int maxBlocks) {
    if (count <= 0) {
        return;
    }
    if (count == 1 || batchBusy.exchange(true, std::memory_order_acq_rel)) {
        for (int i = 0; i < count; ++i) {
            NorvikEngine::CallGuarded([&] { fn(context, i); });
        }
        return;
    }
    // Contiguous blocks of indices; fewer indices than blocks means fewer blocks, and so fewer
    // threads.
    const int blocks = std::min(count, std::max(maxBlocks, 1));
    batchFn = fn;
    batchContext = context;
    batchCount = count;
    batchPending.store(blocks, std::memory_order_relaxed);
    batchState.store(PackBatch(static_cast<uint32_t>(blocks), 0), std::memory_order_seq_cst);
    // Polling workers find the batch by themselves; wake only as many blocked ones as there are
    // blocks beyond the one this thread takes and those the polling workers will take. Waking
    // more would keep idle workers spinning through every step of a job with few objects.
    const int wanted = blocks - 1 - polling.load(std::memory_order_seq_cst);
    const int wake = std::min(sleepers.load(std::memory_order_seq_cst), wanted);
    if (wake > 0) {
        queue.enqueue_bulk(wakeTokens.begin(), static_cast<size_t>(wake));
    }
    while (RunBatchIndex()) {
    }
    // What is left runs on other threads; it is short, so poll, and yield the core only if it
    // takes longer (a preempted worker on a busy machine).
    const auto since = std::chrono::steady_clock::now();
    for (unsigned polls = 1; batchPending.load(std::memory_order_acquire) != 0; ++polls) {
        CpuRelax();
        if ((polls & 63u) == 0 && std::chrono::steady_clock::now() - since > kPollBeforeYielding) {
            std::this_thread::yield();
        }
    }
    batchBusy.store(false, std::memory_order_release);
}

void ThreadPool::ReleasePollers() {
    pollEpoch.fetch_add(1, std::memory_order_release);
}

} // namespace Utils
