#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace NorvikFixtures {

/// An empty folder under the system's temporary folder for the running test (or, in a suite's set-up,
/// the running suite), named after it and this process: parallel runs (other build trees, several
/// ctest jobs) never share one.
inline std::filesystem::path FreshTestFolder(const std::string& tag) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::string test =
        unit.current_test_info() ? unit.current_test_info()->name() : unit.current_test_suite()->name();
    for (char& c : test)
        if (c == '/')
            c = '_';
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("norvik_" + tag + "_" + std::to_string(::getpid()) + "_" + test);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace NorvikFixtures
