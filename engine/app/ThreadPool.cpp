#include "app/ThreadPool.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Utils {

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

void ThreadPool::RunAndMarkDone(Task& task) {
    task.fn();
    {
        std::lock_guard lock(task.doneMutex);
        task.done = true;
    }
    task.doneCondition.notify_all();
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::shared_ptr<Task> item;
        queue.wait_dequeue(item);
        if (!item) {
            if (stopping) {
                return;
            }
            continue;
        }
        RunAndMarkDone(*item);
    }
}

std::shared_ptr<Task> ThreadPool::RunTask(const std::function<void()>& fn) {
    auto task = std::make_shared<Task>(fn);
    queue.enqueue(task);
    return task;
}

void ThreadPool::HelpUntilDone(Task& task) {
    // The waiting thread would otherwise hold its worker idle: with every worker waiting inside a
    // Parallelize (always the case with one worker) no one would be left to run the queued tasks.
    // So it runs queued tasks itself until its own is done. When the queue holds nothing, every
    // task it waits for has already been taken by a thread that runs it to completion (a task
    // only ever waits for tasks it queued itself), so blocking on the task is then safe.
    while (!task.IsDone()) {
        std::shared_ptr<Task> item;
        if (!queue.try_dequeue(item)) {
            task.Wait();
            return;
        }
        if (!item) {
            // A wake-up item belongs to a worker that is being stopped: give it back.
            if (stopping) {
                queue.enqueue(nullptr);
                task.Wait();
                return;
            }
            continue;
        }
        RunAndMarkDone(*item);
    }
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
    fns[0]();
    for (auto& task : tasks) {
        HelpUntilDone(*task);
    }
}

} // namespace Utils
