/*
 * Runs the skeleton command-line tool inside the test process, passing arguments as strings and
 * capturing both output streams. Each test works in its own temporary directory, writes its input
 * files there, calls the tool and then checks the exit code, the text and any files produced. The
 * codes form a contract: 0 for success, 1 for a skeleton that can be read but has invalid content,
 * and 2 for unreadable input or wrong usage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SkeletonTool.h"
#include "norvik_fixtures/Skeletons.h"

namespace {

namespace fs = std::filesystem;

class SkeletonToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running at the same time don't remove each
        // other's files.
        dir = fs::temp_directory_path() /
              ("norvik_skeleton_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        // Binary mode keeps newline bytes in a skeleton from being translated on Windows. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // tool opens it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so a check sees only the latest run's text.
        out.str("");
        err.str("");
        return SkeletonTool::Run(args, out, err);
    }

    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(SkeletonToolRun, ConvertsBothWaysWithoutLoss) {
    const NorvikFixtures::Skeleton s = NorvikFixtures::SmallCarSkeleton();
    const std::string json = Write("car.json", s.ToJson());
    const std::string bin = (dir / "car.bin").string();
    const std::string back = (dir / "back.json").string();
    const std::string again = (dir / "again.bin").string();
    ASSERT_EQ(Run({"json2bin", json, bin}), 0) << err.str();
    const std::vector<uint8_t> expected = s.ToBinary();
    EXPECT_EQ(Read(bin), std::string(expected.begin(), expected.end()));
    ASSERT_EQ(Run({"bin2json", bin, back}), 0) << err.str();
    ASSERT_EQ(Run({"json2bin", back, again}), 0) << err.str();
    // Comparing the binaries shows that the trip through JSON kept every field, without depending
    // on how the text is formatted.
    EXPECT_EQ(Read(again), Read(bin));
}

TEST_F(SkeletonToolRun, InfoReportsAndValidates) {
    NorvikFixtures::Skeleton s = NorvikFixtures::SmallCarSkeleton();
    const std::vector<uint8_t> good = s.ToBinary();
    ASSERT_EQ(Run({"info", Write("good.bin", std::string(good.begin(), good.end()))}), 0) << err.str();
    EXPECT_NE(out.str().find("nodes  30\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("mass   600 kg"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("bounds (-0.75, 0, -2) .. (0.75, 0.5, 2) m"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("valid"), std::string::npos);

    // Indices run from 0 to 29, so 30 is just past the end. All three faults must appear in one
    // report, so checking can't stop at the first.
    s.Edges[4].Node2 = 30;
    s.Axis.Y = -1;
    s.Nodes[2].Mass = 0;
    EXPECT_EQ(Run({"info", Write("bad.json", s.ToJson())}), 1);
    EXPECT_NE(out.str().find("edge 4 Node2 = 30 is out of range (30 nodes)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("axis Y = -1 is out of range"), std::string::npos);
    EXPECT_NE(out.str().find("warning: node 2 has mass 0"), std::string::npos);
}

TEST_F(SkeletonToolRun, RefusesBrokenInputAndBadUsage) {
    const std::vector<uint8_t> good = NorvikFixtures::SmallCarSkeleton().ToBinary();
    // Dropping the last byte cuts into the axis, the final part of the layout.
    EXPECT_EQ(Run({"info", Write("cut.bin", std::string(good.begin(), good.end() - 1))}), 2);
    EXPECT_NE(err.str().find("not a binary skeleton"), std::string::npos);
    // This is well-formed JSON, so the refusal comes from the missing Edges key.
    EXPECT_EQ(Run({"json2bin", Write("bad.json", "{\"Nodes\": []}"), (dir / "x.bin").string()}), 2);
    EXPECT_NE(err.str().find("Edges"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"info", (dir / "missing").string()}), 2);
    EXPECT_EQ(Run({"convert"}), 2);
    EXPECT_NE(err.str().find("usage"), std::string::npos);
}

} // namespace
