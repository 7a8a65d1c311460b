/*
 * Pins how many workers the pool uses for a given hardware thread count, with and without an
 * override string.
 */
#include <gtest/gtest.h>

#include "app/ThreadPool.h"

namespace {

using Utils::ThreadPool;

TEST(WorkerCount, TableLeavesOneThreadFreeAndCapsAtEight) {
    struct Case {
        unsigned hardware;
        int workers;
    };
    // Below 8 threads the count is one less, but at least 1; from 8 on it stays at 8, so 7 gives 6
    // and 8 gives 8.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {7, 6}, {8, 8}, {16, 8}, {64, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(ThreadPool::WorkerCountForHardware(c.hardware), c.workers) << c.hardware;
        EXPECT_EQ(ThreadPool::ResolveWorkerCount(c.hardware, nullptr), c.workers) << c.hardware;
    }
}

// A valid override may pass the table's cap, as "12" does; rejected text falls back to 8.
TEST(WorkerCount, OverrideIsAWholeNumberOfAtLeastOne) {
    struct Case {
        const char* value;
        int workers; // with 16 hardware threads, whose table count is 8
    };
    const Case cases[] = {
        {"1", 1},  {"3", 3},  {"12", 12}, {"0", 8},   {"-2", 8},  {"+4", 8},  {"", 8},
        {" 4", 8}, {"4 ", 8}, {"4x", 8},  {"2.5", 8}, {"abc", 8}, {"1e3", 8}, {"99999999999", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThreadPool::ResolveWorkerCount(16, c.value), c.workers) << '"' << c.value << '"';
    }
}

} // namespace
