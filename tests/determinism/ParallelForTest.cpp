// The pool's allocation-free batches that carry the physics step: every index runs exactly once
// per call on any worker count, the call is a barrier, a batch started while another runs (nested
// or from a second thread) still completes, and a throwing index is kept as the last error.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/LastError.h"
#include "app/ThreadPool.h"

namespace {

struct Counts {
    std::vector<std::atomic<int>> runs;
    std::atomic<int> finished{0};
    explicit Counts(int n) : runs(static_cast<size_t>(n)) {}
    static void Run(void* context, int i) {
        auto& self = *static_cast<Counts*>(context);
        self.runs[static_cast<size_t>(i)]++;
        self.finished++;
    }
};

// From a thread outside the pool (it owns a lane of its own) and from the first worker (the
// physics job's thread: the lanes are the workers'), with fewer, as many and more units than lanes.
TEST(ParallelFor, RunsEveryIndexOnceAndReturnsOnlyWhenAllHaveFinished) {
    for (bool fromWorker : {false, true}) {
        for (int workers : {1, 2, 8}) {
            Utils::ThreadPool pool(workers);
            for (int count : {0, 1, 2, 7, 9, 64, 1000}) {
                Counts counts(count);
                auto rounds = [&] {
                    for (int round = 0; round < 50; ++round) {
                        pool.ParallelFor(count, Counts::Run, &counts);
                        ASSERT_EQ(counts.finished.load(), (round + 1) * count)
                            << workers << " workers, " << count;
                    }
                };
                if (fromWorker) {
                    pool.RunOnFirstWorker(rounds)->Wait();
                } else {
                    rounds();
                }
                for (int i = 0; i < count; ++i) {
                    EXPECT_EQ(counts.runs[static_cast<size_t>(i)].load(), 50) << "index " << i;
                }
            }
        }
    }
}

// From inside a pool task on a one-worker pool (the physics job's situation) and nested inside
// an index of another batch: neither can wait for a worker that is not there.
TEST(ParallelFor, NestedAndInsideATaskCompletesOnOneWorker) {
    Utils::ThreadPool pool(1);
    Counts inner(4);
    struct Outer {
        Utils::ThreadPool* pool;
        Counts* inner;
        static void Run(void* context, int) {
            auto& self = *static_cast<Outer*>(context);
            self.pool->ParallelFor(4, Counts::Run, self.inner);
        }
    } outer{&pool, &inner};
    pool.RunTask([&] { pool.ParallelFor(3, Outer::Run, &outer); })->Wait();
    EXPECT_EQ(inner.finished.load(), 12);
}

TEST(ParallelFor, BatchesFromTwoThreadsAtOnceBothComplete) {
    Utils::ThreadPool pool(4);
    Counts a(16), b(16);
    std::thread other([&] {
        for (int round = 0; round < 200; ++round) {
            pool.ParallelFor(16, Counts::Run, &b);
        }
    });
    for (int round = 0; round < 200; ++round) {
        pool.ParallelFor(16, Counts::Run, &a);
    }
    other.join();
    EXPECT_EQ(a.finished.load(), 16 * 200);
    EXPECT_EQ(b.finished.load(), 16 * 200);
}

TEST(ParallelFor, AThrowingIndexIsKeptAsTheLastErrorAndTheOthersStillRun) {
    Utils::ThreadPool pool(4);
    NorvikEngine::ClearLastError();
    Counts counts(8);
    struct Throwing {
        Counts* counts;
        static void Run(void* context, int i) {
            auto& self = *static_cast<Throwing*>(context);
            Counts::Run(self.counts, i);
            if (i == 5) {
                throw std::runtime_error("object 5 failed");
            }
        }
    } throwing{&counts};
    pool.ParallelFor(8, Throwing::Run, &throwing);
    EXPECT_EQ(counts.finished.load(), 8);
    EXPECT_EQ(std::string(NorvikEngine::GetLastError()), "object 5 failed");
    NorvikEngine::ClearLastError();
}

} // namespace
