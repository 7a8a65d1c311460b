// A headless run is a pure function of its scene, input script and frame time: a slow-motion
// script gives byte-identical telemetry with the machine idle, with every core kept busy, and with
// any number of engine workers. Each run is a separate game process (the worker count is fixed
// when a process creates its pool).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Keeps every hardware thread spinning while it lives, so the engine's workers start late.
class BusyThreads {
public:
    BusyThreads() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class RunDeterminism : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("norvik_runs_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    /// Runs the slow-motion script on the proving ground; returns the telemetry CSV.
    std::string Run(const std::string& name, const char* workers) {
        const fs::path csv = work / (name + ".csv");
        const std::string data = (work / (name + "_data")).string();
        std::vector<std::string> args{NORVIK_GAME_EXE, "--headless",
                                      "--scene",       "1",
                                      "--frames",      "240",
                                      "--input",       NORVIK_SLOW_MOTION_SCRIPT,
                                      "--telemetry",   csv.string(),
                                      "--data-dir",    data,
                                      "--assets",      NORVIK_ASSETS_DIR};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("NORVIK_WORKERS=", 0) != 0)
                env.emplace_back(*e);
        if (workers)
            env.push_back(std::string("NORVIK_WORKERS=") + workers);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
        int status = 0;
        if (spawned == 0)
            waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": the run failed";
        std::ifstream in(csv, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path work;
};

TEST_F(RunDeterminism, SlowMotionRunIsIdenticalUnderLoadAndForAnyWorkerCount) {
    const std::string reference = Run("idle", nullptr);
    ASSERT_NE(reference.find(",0.100000001,"), std::string::npos) << "the script never reached slow motion";
    struct Case {
        const char* name;
        const char* workers;
    };
    // Every run but the reference is loaded: when the time scale did not wait for the frame calls,
    // loaded runs took the slow-motion switch a frame early.
    const Case cases[] = {
        {"loaded_a", nullptr}, {"loaded_b", nullptr}, {"one_worker", "1"}, {"three_workers", "3"}};
    BusyThreads load;
    for (const Case& c : cases)
        EXPECT_TRUE(Run(c.name, c.workers) == reference) << c.name << ": telemetry differs from the idle run";
}

} // namespace
