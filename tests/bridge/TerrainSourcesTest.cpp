/*
 * Checks that raw 16-bit height samples load as floats in 0..1, that load failures name the file,
 * that terrain ids cannot leave their folder, and that weight layers reduce to one material id per
 * cell. Tests that need a file write a small one with WriteRaw and pass its path to
 * LoadRawHeights. ErrorOf turns a thrown exception into text the tests can search.
 */
#include "bridge/TerrainSources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

using namespace NorvikEngine::Bridge;

namespace {

// Splits each sample into low byte then high byte by hand, so the file has the same layout
// whatever the host's byte order. The process id in the folder name keeps parallel test runs
// apart.
std::filesystem::path WriteRaw(const std::string& name, const std::vector<std::uint16_t>& samples) {
    auto dir = std::filesystem::temp_directory_path() / ("bridge_terrain_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Terrains");
    auto file = dir / "Terrains" / (name + ".raw");
    std::ofstream out(file, std::ios::binary);
    for (std::uint16_t s : samples) {
        out.put(static_cast<char>(s & 0xFF));
        out.put(static_cast<char>(s >> 8));
    }
    return file;
}

// An empty result means f returned normally, so comparing with "" is enough to test that something
// was thrown.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(TerrainSources, RawFileIsLittleEndianRowsNormalised) {
    // 0x0100 is stored as bytes 00 01 and must read as 256; with the bytes swapped it would read
    // as 1.
    auto file = WriteRaw("flat", {0, 65535, 0x0100, 32768});
    std::vector<float> h = LoadRawHeights(file, 2);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0], 0.0f);
    EXPECT_EQ(h[1], 1.0f);
    EXPECT_EQ(h[2], 256.0f / 65535.0f);
    EXPECT_EQ(h[3], 32768.0f / 65535.0f);
}

TEST(TerrainSources, MissingOrShortFileNamesTheFile) {
    // Three samples are one short of the 2 x 2 that resolution 2 needs.
    auto shortFile = WriteRaw("short", {1, 2, 3});
    EXPECT_NE(ErrorOf([&] { LoadRawHeights(shortFile, 2); }).find("short.raw"), std::string::npos);
    auto missing = shortFile.parent_path() / "nothere.raw";
    EXPECT_NE(ErrorOf([&] { LoadRawHeights(missing, 2); }).find("nothere.raw"), std::string::npos);
}

TEST(TerrainSources, ResolutionPastTheBudgetIsRefusedBeforeAnythingIsAllocated) {
    auto file = WriteRaw("tiny", {1, 2, 3, 4});
    // 4098 is the first value above the limit and 0 the first below it.
    for (std::int32_t resolution : {100000, 4098, 0, -5}) {
        SCOPED_TRACE(resolution);
        const std::string error = ErrorOf([&] { LoadRawHeights(file, resolution); });
        EXPECT_NE(error.find("tiny.raw"), std::string::npos) << error;
        EXPECT_NE(error.find("resolution " + std::to_string(resolution) + " is outside 1..4097"),
                  std::string::npos)
            << error;
    }
    // Within the budget a file too small for it is named before its samples are allocated.
    EXPECT_NE(ErrorOf([&] { LoadRawHeights(file, 4097); }).find("holds 4 samples"), std::string::npos);
}

TEST(TerrainSources, TerrainIdMustStayInItsFolder) {
    EXPECT_EQ(RawHeightPath("/s", "track1"), std::filesystem::path("/s/Terrains/track1.raw"));
    for (const char* bad : {"", "..", ".", "../secret", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_NE(ErrorOf([&] { RawHeightPath("/s", bad); }), "") << bad;
}

TEST(TerrainSources, DominantLayerPicksMaterialAndLaterLayerWinsTies) {
    // 3 x 2 map: row 0 = {layer 0 wins, tie 0/1 -> 1, layer 2 beyond the map -> 0};
    // row 1 = {all zero -> last layer 2 -> 0, layer 1, tie of 1 and 2 -> 2 -> 0}.
    std::vector<std::vector<float>> cells = {{0.7f, 0.3f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.1f, 0.2f, 0.7f},
                                             {0.0f, 0.0f, 0.0f}, {0.2f, 0.8f, 0.0f}, {0.0f, 0.5f, 0.5f}};
    // Cells are stored row by row with 3 columns, so row 1, column 2 is cells[5].
    auto weights = [&](std::int32_t r, std::int32_t c) { return cells[r * 3 + c]; };
    std::vector<std::int32_t> map = BuildMaterialMap(3, 2, weights, {4, 7});
    EXPECT_EQ(map, (std::vector<std::int32_t>{4, 7, 0, 0, 7, 0}));
}
