// The committed content must be what the generators make today (so a parameter change is never
// half-committed), and the shipped skeleton must be usable: every index in range according to
// the skeleton tool, and every node index a prefab names inside the skeleton.
#include "CarGenerator.h"
#include "ContentFiles.h"
#include "SkeletonTool.h"
#include "SoundGenerator.h"
#include "TrackGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A path that cannot be opened gives an empty vector, not an error, so a missing file looks the
// same as an empty one. Callers catch it by asserting on emptiness, by comparing sizes or by
// failing to decode.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A fresh empty folder under the system temporary folder, removed afterwards. The process id keeps
/// test runs of several checkouts on one machine apart.
class TempDir {
public:
    // The name must differ between objects alive at the same time in one process: the same name
    // gives the same path, and the second constructor would delete the first one's files.
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / ("norvik_content_" + name + "_" + std::to_string(::getpid()))) {
        // Clears what an earlier run with the same process id may have left if it ended before its
        // destructor ran. Removing a path that does not exist is no error.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Each entry of files is relative and is joined to both roots, so the generated tree must have the
// same layout as assets. A failed ASSERT leaves only this function; the calling test goes on with
// its next generator.
void ExpectSameAsCommitted(const fs::path& generatedRoot, const std::vector<std::string>& files) {
    // With an empty list the loop would compare nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        const std::vector<uint8_t> committed = ReadBytes(fs::path("assets") / f);
        ASSERT_FALSE(committed.empty()) << "assets/" << f << " is missing: run scripts/generate-content.sh";
        // Comparing inside EXPECT_TRUE keeps a failure down to the message, where EXPECT_EQ would
        // also print the contents of both vectors.
        EXPECT_TRUE(ReadBytes(generatedRoot / f) == committed)
            << "assets/" << f << " differs from what the generator makes: run scripts/generate-content.sh";
    }
}

} // namespace

TEST(GeneratedContent, RegeneratingGivesTheCommittedBytes) {
    TempDir cars("cars"), tracks("tracks"), sounds("sounds");
    // The generator runs first, as the argument, and the files it names are then read back from
    // the temporary folder. The relative paths require the working directory to be the one that
    // holds tools and assets.
    ExpectSameAsCommitted(cars.path, NorvikContent::GenerateCars("tools/cargen/cars.json", cars.path));
    ExpectSameAsCommitted(tracks.path, NorvikContent::GenerateTracks(tracks.path));
    ExpectSameAsCommitted(sounds.path, NorvikContent::GenerateSounds(sounds.path));
}

TEST(GeneratedContent, ShippedSkeletonPassesTheSkeletonToolsIndexChecks) {
    NorvikSkeleton::Skeleton skeleton;
    std::string error;
    ASSERT_TRUE(
        SkeletonTool::DecodeBinary(ReadBytes("assets/resources/textImageData.bytes"), skeleton, error))
        << error;
    // Every problem becomes its own failure without ending the test, so one run lists them all.
    for (const std::string& problem : NorvikSkeleton::Validate(skeleton))
        ADD_FAILURE() << problem;
    // The JSON form ships beside it and converts to the same bytes.
    std::ifstream in("assets/skeletons/car.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> binary;
    ASSERT_TRUE(SkeletonTool::JsonToBinary(text, binary, error)) << error;
    EXPECT_TRUE(binary == ReadBytes("assets/resources/textImageData.bytes"));
    EXPECT_GE(skeleton.Nodes.size(), 100u);
    float mass = 0;
    for (const auto& n : skeleton.Nodes)
        mass += n.Mass;
    // Accepts a summed node mass from 1050 to 1350.
    EXPECT_NEAR(mass, 1200.0f, 150.0f);
}

TEST(GeneratedContent, PrefabsNameOnlyNodesAndEdgesOfTheSkeleton) {
    NorvikSkeleton::Skeleton skeleton;
    std::string error;
    ASSERT_TRUE(
        SkeletonTool::DecodeBinary(ReadBytes("assets/resources/textImageData.bytes"), skeleton, error));
    // Signed counts let the range checks below compare with int, so an index of -1 fails the lower
    // bound instead of wrapping to a huge unsigned value.
    const auto nodes = static_cast<int>(skeleton.Nodes.size());
    const auto edges = static_cast<int>(skeleton.Edges.size());
    const json list = NorvikContent::ReadJsonFile("assets/cars.json");
    int drivable = 0, coming = 0;
    for (const json& car : list.at("cars")) {
        // Skipped before the prefab name is read, so a car that is not available needs no prefab
        // file.
        if (!car.at("available").get<bool>()) {
            ++coming;
            continue;
        }
        ++drivable;
        const json root =
            NorvikContent::ReadJsonFile("assets/prefabs/" + car.at("prefab").get<std::string>() + ".json")
                .at("root");
        int wheels = 0;
        for (const json& child : root.at("children")) {
            // Only the first component is looked at, so a wheel whose WheelComponent comes later
            // is not counted and the check for four fails. The contains test must come first,
            // because operator[] on a const json needs the key to exist.
            if (!child.contains("components") || child["components"][0]["type"] != "WheelComponent")
                continue;
            ++wheels;
            const json& s = child["components"][0]["settings"];
            const auto treads = s.at("idx_tn").get<std::vector<int>>();
            EXPECT_TRUE(!treads.empty() && treads.size() % 2 == 0) << child["name"];
            // The set merges repeated indices, so a bad node is reported once per wheel even if
            // the treads and n1 to n4 both name it.
            std::set<int> used(treads.begin(), treads.end());
            for (const char* key : {"n1", "n2", "n3", "n4"})
                used.insert(s.at(key).get<int>());
            for (int i : used)
                EXPECT_TRUE(i >= 0 && i < nodes) << child["name"] << ": node " << i;
            EXPECT_GT(s.at("radius").get<float>(), 0.1f) << child["name"];
        }
        EXPECT_EQ(wheels, 4);
        for (const json& c : root.at("components")) {
            if (c["type"] == "SteeringComponent") {
                // These two settings index the skeleton's edges, so they are checked against the
                // edge count, not the node count.
                for (const char* key : {"LeftIndex", "RightIndex"}) {
                    const int e = c["settings"].at(key).get<int>();
                    EXPECT_TRUE(e >= 0 && e < edges) << key << " " << e;
                }
            }
            if (c["type"] == "DynamicColliderComponent") {
                for (const json& t : c["settings"].at("Triangles"))
                    for (const char* key : {"v0", "v1", "v2"})
                        EXPECT_TRUE(t.at(key).get<int>() >= 0 && t.at(key).get<int>() < nodes);
            }
        }
    }
    // These minimums keep the test from passing when the list has no car to check or none to skip.
    EXPECT_GE(drivable, 2);
    EXPECT_GE(coming, 1);
}

TEST(GeneratedContent, HillHeightFileHoldsTheFullGrid) {
    // The terrain adapter reads resolution² samples; a short file would fail the level load.
    const json scene = NorvikContent::ReadJsonFile("assets/scenes/hills.json");
    for (const json& node : scene.at("nodes")) {
        if (node.at("name") != "Terrain")
            continue;
        // The settings are taken from the node's second component, so the order of components in
        // the scene file matters here.
        const json& t = node.at("components").at(1).at("settings");
        const int n = t.at("resolution").get<int>();
        const auto bytes =
            ReadBytes("assets/streaming/Terrains/" + t.at("terrainId").get<std::string>() + ".raw");
        // Two bytes per sample: a resolution of 513 needs 2 * 513 * 513 = 526338 bytes. A missing
        // file reads as 0 bytes and fails here too.
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(2 * n * n));
        EXPECT_GE(t.at("terrainLayerMap").size(), 3u);
        // The first Terrain node settles the test; the FAIL after the loop is reached only when no
        // node has that name.
        return;
    }
    FAIL() << "hills scene has no Terrain node";
}

TEST(GeneratedContent, EveryTrackSceneMetersItsFrameRate) {
    // The level manager reports the frame-rate meter's figures on each reset; without a meter in
    // the scene they are the empty defaults.
    int tracks = 0;
    const json build = NorvikContent::ReadJsonFile("assets/scenes/build.json");
    for (const json& name : build.at("scenes")) {
        const json scene = NorvikContent::ReadJsonFile("assets/scenes/" + name.get<std::string>() + ".json");
        // Both flags start afresh for each scene and gather over all its nodes, so the meter may
        // sit on another node than the level manager, before or after it.
        bool level = false, meter = false;
        for (const json& node : scene.at("nodes"))
            for (const json& c : node.value("components", json::array())) {
                level |= c.at("type") == "LevelManager";
                meter |= c.at("type") == "FpsCounter";
            }
        // A scene without a LevelManager, such as a menu, needs no meter and does not count as a
        // track.
        if (level) {
            ++tracks;
            EXPECT_TRUE(meter) << name;
        }
    }
    EXPECT_GE(tracks, 3);
}
