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

// A lane word: the low 24 bits of its batch's number, then the front and back of its units not yet
// taken. A batch has at most kMaxUnits units.
constexpr uint32_t kUnitBits = 20;
constexpr uint32_t kUnitMask = (1u << kUnitBits) - 1;
constexpr int kMaxUnits = static_cast<int>(kUnitMask);
constexpr uint32_t kLaneBatchMask = (1u << 24) - 1;

constexpr uint64_t PackLane(uint32_t batch, uint32_t front, uint32_t back) {
    return (static_cast<uint64_t>(batch & kLaneBatchMask) << (2 * kUnitBits)) |
           (static_cast<uint64_t>(front) << kUnitBits) | back;
}
constexpr uint32_t LaneBatch(uint64_t word) {
    return static_cast<uint32_t>(word >> (2 * kUnitBits));
}
constexpr uint32_t LaneFront(uint64_t word) {
    return static_cast<uint32_t>(word >> kUnitBits) & kUnitMask;
}
constexpr uint32_t LaneBack(uint64_t word) {
    return static_cast<uint32_t>(word) & kUnitMask;
}

struct BatchHeader {
    uint32_t number;
    int callerSlot;
    int laneCount;
    /// The last batch of a job: a worker done with it blocks instead of polling for the next.
    bool last;
};
constexpr uint64_t PackHeader(uint32_t number, int callerSlot, int laneCount, bool last) {
    return (static_cast<uint64_t>(number) << 32) | (static_cast<uint64_t>(last) << 31) |
           (static_cast<uint64_t>(callerSlot) << 16) | static_cast<uint64_t>(laneCount);
}
constexpr BatchHeader UnpackHeader(uint64_t header) {
    return {static_cast<uint32_t>(header >> 32), static_cast<int>((header >> 16) & 0x7fffu),
            static_cast<int>(header & 0xffffu), ((header >> 31) & 1u) != 0};
}

// Takes one unit from the front (the lane's own thread) or the back (any other) of a lane of
// batch `batch`; -1 when it holds none, or only one that another thread must leave to its owner.
int TakeUnit(std::atomic<uint64_t>& lane, uint32_t batch, bool front, bool mayTakeLast) {
    uint64_t word = lane.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t first = LaneFront(word);
        const uint32_t end = LaneBack(word);
        if (LaneBatch(word) != (batch & kLaneBatchMask) || first >= end ||
            (!front && !mayTakeLast && end - first < 2)) {
            return -1;
        }
        const uint64_t next = front ? PackLane(batch, first + 1, end) : PackLane(batch, first, end - 1);
        if (lane.compare_exchange_weak(word, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
            return static_cast<int>(front ? first : end - 1);
        }
    }
}

// Polls of a batch after which a thread may take the last unit of another's lane: long enough
// for a polling owner to have claimed it, short against a step.
constexpr unsigned kPollsBeforeTakingLast = 64;

thread_local const void* tlsPool = nullptr;
thread_local int tlsSlot = 0;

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

ThreadPool::ThreadPool(int workerCount) : workerTotal(workerCount) {
    auto token = std::make_shared<Task>(std::function<void()>{});
    token->claimed.store(true, std::memory_order_relaxed);
    wakeTokens.assign(static_cast<size_t>(workerCount), token);
    lanes = std::make_unique<Lane[]>(static_cast<size_t>(workerCount) + 1);
    workers.reserve(static_cast<size_t>(workerCount));
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([this, i] { WorkerLoop(i); });
    }
}

ThreadPool::~ThreadPool() {
    // Written before the wake-up items are queued; taking an item hands the write over.
    stopping = true;
    for (int i = 0; i < WorkerCount(); ++i) {
        QueueOf(i).enqueue(nullptr);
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

int ThreadPool::SlotOfThisThread() const {
    return tlsPool == this ? tlsSlot : WorkerCount();
}

uint32_t ThreadPool::CurrentBatch() const {
    return UnpackHeader(batchHeader.load(std::memory_order_acquire)).number;
}

bool ThreadPool::BatchHasWork() const {
    const BatchHeader header = UnpackHeader(batchHeader.load(std::memory_order_seq_cst));
    for (int r = 0; r < header.laneCount; ++r) {
        const uint64_t word = lanes[static_cast<size_t>(r)].word.load(std::memory_order_seq_cst);
        if (LaneBatch(word) == (header.number & kLaneBatchMask) && LaneFront(word) < LaneBack(word)) {
            return true;
        }
    }
    return false;
}

void ThreadPool::RunUnit(int unit) {
    void (*fn)(void*, int) = batchFn;
    void* context = batchContext;
    const int count = batchCount;
    const int units = batchUnits;
    const int first = static_cast<int>(static_cast<int64_t>(count) * unit / units);
    const int last = static_cast<int>(static_cast<int64_t>(count) * (unit + 1) / units);
    for (int i = first; i < last; ++i) {
        NorvikEngine::CallGuarded([&] { fn(context, i); });
    }
    batchPending.fetch_sub(1, std::memory_order_acq_rel);
}

bool ThreadPool::RunBatchWork(int slot, bool mayTakeLast) {
    const BatchHeader header = UnpackHeader(batchHeader.load(std::memory_order_acquire));
    if (header.laneCount == 0) {
        return false;
    }
    // Ranked from the calling thread, which owns lane 0; every other thread that can take part
    // has a slot below the lane count.
    const int rank = (slot - header.callerSlot + header.laneCount) % header.laneCount;
    bool ran = false;
    for (int k = 0; k < header.laneCount; ++k) {
        auto& lane = lanes[static_cast<size_t>((rank + k) % header.laneCount)].word;
        for (int unit; (unit = TakeUnit(lane, header.number, k == 0, mayTakeLast)) >= 0;) {
            RunUnit(unit);
            ran = true;
        }
    }
    return ran;
}

ThreadPool::TaskQueue& ThreadPool::QueueOf(int index) {
    return index == 0 && WorkerCount() > 1 ? firstWorkerQueue : queue;
}

bool ThreadPool::PollForWork(TaskQueue& source, std::shared_ptr<Task>& item) {
    auto since = std::chrono::steady_clock::now();
    const unsigned epoch = pollEpoch.load(std::memory_order_acquire);
    const uint32_t batchAtStart = CurrentBatch();
    uint32_t batch = batchAtStart;
    uint32_t ranIn = batchAtStart - 1;
    unsigned pollsOfBatch = 0;
    for (unsigned polls = 1;; ++polls) {
        const BatchHeader header = UnpackHeader(batchHeader.load(std::memory_order_acquire));
        if (header.number != batch) {
            batch = header.number;
            pollsOfBatch = 0;
        }
        if (RunBatchWork(tlsSlot, ++pollsOfBatch > kPollsBeforeTakingLast)) {
            ranIn = batch;
            since = std::chrono::steady_clock::now();
            continue;
        }
        // Nothing left to take in the job's last batch (one this call saw start or worked on, not
        // the one before a worker was woken for the next job): block now rather than spin
        // beside the slowest object.
        if (header.last && header.callerSlot != tlsSlot && (batch != batchAtStart || ranIn == batch)) {
            return false;
        }
        if (source.try_dequeue(item)) {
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

void ThreadPool::WorkerLoop(int index) {
    tlsPool = this;
    tlsSlot = index;
    auto& source = QueueOf(index);
    // Batch wake-ups go to the shared queue, so a worker with its own queue is never counted as a
    // sleeper: it joins batches only while polling.
    const bool ownQueue = &source != &queue;
    bool countedPolling = false;
    for (;;) {
        std::shared_ptr<Task> item;
        if (!countedPolling) {
            polling.fetch_add(1, std::memory_order_seq_cst);
        }
        countedPolling = false;
        const bool taken = PollForWork(source, item);
        if (taken) {
            polling.fetch_sub(1, std::memory_order_seq_cst);
        } else if (ownQueue) {
            polling.fetch_sub(1, std::memory_order_seq_cst);
            source.wait_dequeue(item);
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
        if (item == wakeTokens.front()) {
            // Counted as polling before it stops counting as waking, so that a batch published
            // in between does not wake another worker in its place.
            polling.fetch_add(1, std::memory_order_seq_cst);
            countedPolling = true;
            waking.fetch_sub(1, std::memory_order_seq_cst);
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

std::shared_ptr<Task> ThreadPool::RunOnFirstWorker(const std::function<void()>& fn) {
    auto task = std::make_shared<Task>(fn);
    QueueOf(0).enqueue(task);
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
    // Up to eight units for each thread that can take part, so that a thread held up by the
    // machine leaves only small pieces to the others, and a claim from a thread's own lane costs
    // little next to an object's step.
    ParallelFor(count, fn, context, 8 * (WorkerCount() + 1));
}

void ThreadPool::ParallelFor(int count, void (*fn)(void* context, int index), void* context, int maxBlocks,
                             BatchEnd after) {
    if (count <= 0) {
        return;
    }
    if (count == 1 || batchBusy.exchange(true, std::memory_order_acq_rel)) {
        for (int i = 0; i < count; ++i) {
            NorvikEngine::CallGuarded([&] { fn(context, i); });
        }
        return;
    }
    // Contiguous units of indices, dealt to the lanes in order with the first lanes one unit
    // longer; fewer units than lanes leaves the last lanes empty, and so uses fewer threads.
    const int slot = SlotOfThisThread();
    const int laneCount = slot == WorkerCount() ? WorkerCount() + 1 : WorkerCount();
    const int units = std::min({count, std::max(maxBlocks, 1), kMaxUnits});
    batchFn = fn;
    batchContext = context;
    batchCount = count;
    batchUnits = units;
    batchPending.store(units, std::memory_order_relaxed);
    const uint32_t batch = ++batchNumber;
    const int base = units / laneCount;
    const int extra = units % laneCount;
    for (int r = 0; r < laneCount; ++r) {
        const int first = r * base + std::min(r, extra);
        const int end = first + base + (r < extra ? 1 : 0);
        lanes[static_cast<size_t>(r)].word.store(
            PackLane(batch, static_cast<uint32_t>(first), static_cast<uint32_t>(end)),
            std::memory_order_relaxed);
    }
    batchHeader.store(PackHeader(batch, slot, laneCount, after == BatchEnd::Sleep),
                      std::memory_order_seq_cst);
    // Polling workers find the batch by themselves; wake only as many blocked ones as there are
    // lanes with work beyond this thread's and those the polling workers will take. Waking more
    // would keep idle workers spinning through every step of a job with few objects.
    WakeSleepers(std::min(units, laneCount) - 1 - polling.load(std::memory_order_seq_cst) -
                 waking.load(std::memory_order_seq_cst));
    while (RunBatchWork(slot, false)) {
    }
    // What is left runs on other threads; it is short, so poll, and yield the core only if it
    // takes longer (a preempted worker on a busy machine). A unit still untaken after a while
    // (its worker has not woken yet) is run here.
    auto since = std::chrono::steady_clock::now();
    for (unsigned polls = 1; batchPending.load(std::memory_order_acquire) != 0; ++polls) {
        CpuRelax();
        if ((polls & 63u) == 0) {
            if (RunBatchWork(slot, true)) {
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > kPollBeforeYielding) {
                std::this_thread::yield();
            }
        }
    }
    batchBusy.store(false, std::memory_order_release);
}

void ThreadPool::WakeSleepers(int count) {
    const int wake = std::min(sleepers.load(std::memory_order_seq_cst), count);
    if (wake > 0) {
        waking.fetch_add(wake, std::memory_order_seq_cst);
        queue.enqueue_bulk(wakeTokens.begin(), static_cast<size_t>(wake));
    }
}

void ThreadPool::WakeForBatch(int count) {
    WakeSleepers(std::min(count, WorkerCount() - 1) - waking.load(std::memory_order_seq_cst));
}

void ThreadPool::ReleasePollers() {
    pollEpoch.fetch_add(1, std::memory_order_release);
}

} // namespace Utils
