/*
 * Checks how the pool chooses its worker count, runs and orders tasks, and shuts down. Single
 * tasks go through RunTask or RunOnFirstWorker and are awaited on the returned handle, while
 * Parallelize blocks its caller until a whole batch is done. Many lambdas capture locals by
 * reference, so each test has to wait for its tasks before those locals are read or go out of
 * scope. Several cases would show a fault as a hang and not as a failed expectation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/ThreadPool.h"

namespace {

using Utils::ThreadPool;

// The expected counts fit one worker fewer than the cores, at most 8, unless the override is a
// number: 4 cores give 3, 16 give 8 and not 15, and "2" on 16 cores gives 2. "zero" is no number,
// so 4 cores give 3 again.
TEST(ThreadPool, DetectsWorkersFromTheInjectedHardwareCount) {
    struct Case {
        unsigned hardware;
        const char* override;
        int workers;
    };
    const Case cases[] = {{2, nullptr, 1}, {4, nullptr, 3}, {16, nullptr, 8}, {16, "2", 2}, {4, "zero", 3}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        std::unique_ptr<ThreadPool> pool(ThreadPool::DetectNumWorkersAndCreate(c.hardware, c.override));
        // The printed line carries the core count even when the override decides the workers: the
        // case with "2" still prints 16.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Logical cores - " + std::to_string(c.hardware) + "\n");
        EXPECT_EQ(pool->WorkerCount(), c.workers);
        EXPECT_EQ(pool->workers.size(), static_cast<size_t>(c.workers));
    }
}

TEST(ThreadPool, WaitingOnAFinishedTaskReturnsAtOnce) {
    ThreadPool pool(2);
    std::atomic<int> runs{0};
    auto task = pool.RunTask([&] { runs++; });
    task->Wait();
    EXPECT_TRUE(task->IsDone());
    task->Wait();
    EXPECT_EQ(runs.load(), 1);
}

TEST(ThreadPool, OneWorkerRunsOneThreadsTasksInSubmissionOrder) {
    ThreadPool pool(1);
    std::vector<int> order; // only the single worker writes it
    std::vector<std::shared_ptr<Utils::Task>> tasks;
    for (int i = 0; i < 50; ++i) {
        tasks.push_back(pool.RunTask([&order, i] { order.push_back(i); }));
    }
    // Waiting for each task first makes the worker's writes to the plain vector visible here.
    for (auto& task : tasks) {
        task->Wait();
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(ThreadPool, ParallelizeWithOneOrNoFunctionQueuesNothing) {
    ThreadPool pool(2);
    pool.Parallelize({});
    std::thread::id ranOn;
    pool.Parallelize({[&] { ranOn = std::this_thread::get_id(); }});
    // A lone function runs directly on the calling thread, which is why the plain ranOn needs no
    // synchronization.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(pool.queue.size_approx(), 0u);
}

// A step inside a pool task: the job holds a worker while it waits for its per-object tasks.
// With one worker nobody else could run them, so the waiting thread must run them itself.
TEST(ThreadPool, ParallelizeInsideATaskMakesProgressOnAnyWorkerCount) {
    for (int workers : {1, 2, 8}) {
        for (int fnCount : {2, 16, 64}) {
            ThreadPool pool(workers);
            // Sized once at construction, since atomics cannot be moved by a growing vector.
            std::vector<std::atomic<int>> runs(static_cast<size_t>(fnCount));
            std::vector<std::function<void()>> fns;
            for (int i = 0; i < fnCount; ++i) {
                fns.emplace_back([&runs, i] { runs[static_cast<size_t>(i)]++; });
            }
            std::atomic<int> passes{0};
            auto job = pool.RunTask([&] {
                for (int step = 0; step < 33; ++step) {
                    pool.Parallelize(fns);
                    passes++;
                }
            });
            job->Wait();
            EXPECT_EQ(passes.load(), 33);
            for (int i = 0; i < fnCount; ++i) {
                // Exactly one run per step: a lost function would leave fewer than 33, one run
                // twice would give more.
                EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 33) << workers << " workers, fn " << i;
            }
        }
    }
}

// Four outer functions each start four inner ones, 16 leaves in all. The only worker is already
// inside the outer batch, so the waiting thread has to run the inner functions too.
TEST(ThreadPool, NestedParallelizeOnOneWorkerCompletes) {
    ThreadPool pool(1);
    std::atomic<int> leaves{0};
    std::vector<std::function<void()>> inner(4, [&] { leaves++; });
    std::vector<std::function<void()>> outer(4, [&] { pool.Parallelize(inner); });
    pool.RunTask([&] { pool.Parallelize(outer); })->Wait();
    EXPECT_EQ(leaves.load(), 16);
}

TEST(ThreadPool, ParallelizeReturnsOnlyAfterEveryFunctionHasFinished) {
    ThreadPool pool(8);
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> finished{0};
        std::vector<std::function<void()>> fns(8, [&] {
            // volatile keeps the loop from being optimized away, so the functions take long enough
            // for an early return to be noticed as a count below 8.
            volatile int spin = 0;
            for (int i = 0; i < 2000; ++i) {
                spin = spin + i;
            }
            finished++;
        });
        pool.Parallelize(fns);
        ASSERT_EQ(finished.load(), 8) << "round " << round;
    }
}

// The frame's job keeps one thread (and its caches) from frame to frame, and the shared queue's
// tasks cannot hold it up: here they occupy every other worker until the job has run.
TEST(ThreadPool, FirstWorkerTasksAlwaysRunOnOneThreadBesideTheSharedQueue) {
    for (int workers : {1, 2, 8}) {
        ThreadPool pool(workers);
        std::atomic<bool> release{false};
        std::vector<std::shared_ptr<Utils::Task>> blockers;
        // Starts at 1 to leave one worker free: 8 workers get 7 blockers, a single worker gets
        // none.
        for (int i = 1; i < workers; ++i) {
            blockers.push_back(pool.RunTask([&] {
                while (!release.load()) {
                    std::this_thread::yield();
                }
            }));
        }
        std::thread::id first;
        int changes = 0;
        for (int frame = 0; frame < 50; ++frame) {
            std::thread::id ranOn;
            // Wait comes before ranOn is read, and before it goes out of scope at the end of the
            // frame.
            pool.RunOnFirstWorker([&] { ranOn = std::this_thread::get_id(); })->Wait();
            EXPECT_NE(ranOn, std::this_thread::get_id());
            if (frame > 0 && ranOn != first) {
                changes++;
            }
            first = ranOn;
        }
        // Must precede the waits below, because the blockers spin until they see it.
        release = true;
        for (auto& blocker : blockers) {
            blocker->Wait();
        }
        EXPECT_EQ(changes, 0) << workers << " workers";
    }
}

TEST(ThreadPool, DestroyingAnIdlePoolJoinsEveryWorker) {
    for (int workers : {1, 3, 8}) {
        auto pool = std::make_unique<ThreadPool>(workers);
        pool->RunTask([] {})->Wait();
        pool.reset(); // returns only once every worker has exited
    }
    // Getting here is the check; a worker that did not exit would hang the reset above.
    SUCCEED();
}

} // namespace
