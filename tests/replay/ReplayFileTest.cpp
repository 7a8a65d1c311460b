// The replay ring keeps the newest frames in order, and its file reads back exactly what was
// written while every damaged or hostile file is refused with a message, before any allocation
// its counts would ask for.
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace NorvikEngine::Replay {
namespace {

const std::vector<CarLayout> kCars{{101, 5, 4}, {202, 3, 0}};

/// Frame `n` of a made-up drive: every value derived from n, the car and the index.
void Fill(ReplayRing& ring, std::int64_t n) {
    ring.Push(FrameRecord{n, 0.0165f * static_cast<float>(n), 1.0f / 60.0f, 1.0f, 0});
    const int i = ring.size() - 1;
    for (std::size_t c = 0; c < ring.cars().size(); ++c) {
        CarRecord& car = ring.car(i, c);
        car = CarRecord{};
        car.rpm = 1000.0f + static_cast<float>(n) + static_cast<float>(c);
        car.gear = static_cast<std::int32_t>(n % 5) - 1;
        car.hitCount = static_cast<std::uint8_t>(n % (CarRecord::kHits + 1));
        for (int h = 0; h < car.hitCount; ++h)
            car.hits[h] = HitRecord{h % 3, {1.0f, 2.0f, static_cast<float>(n)}, {0.0f, 5000.0f, 0.0f}, 0.5f};
        for (WheelRecord& w : ring.wheels(i, c))
            w.slip = static_cast<float>(n) * 0.1f;
        for (std::size_t k = 0; k < ring.nodes(i, c).size(); ++k)
            ring.nodes(i, c)[k] = {static_cast<float>(n), static_cast<float>(k), static_cast<float>(c)};
    }
    for (std::int32_t& m : ring.marks(i))
        m = static_cast<std::int32_t>(n * 3);
}

ReplayRing Recorded(int capacity, int frames) {
    ReplayRing ring;
    ring.Configure(kCars, 2, capacity);
    for (int n = 1; n <= frames; ++n)
        Fill(ring, n);
    return ring;
}

TEST(ReplayRing, KeepsTheNewestFramesOldestFirstAndStatesItsSize) {
    const ReplayRing ring = Recorded(8, 21);
    ASSERT_EQ(ring.size(), 8);
    for (int i = 0; i < ring.size(); ++i) {
        const std::int64_t n = 14 + i;
        EXPECT_EQ(ring.frame(i).frame, n);
        EXPECT_EQ(ring.car(i, 1).rpm, 1001.0f + static_cast<float>(n));
        EXPECT_EQ(ring.nodes(i, 0)[4].y, 4.0f);
        EXPECT_EQ(ring.nodes(i, 1)[2].x, static_cast<float>(n));
        EXPECT_EQ(ring.marks(i)[1], n * 3);
    }
    const std::size_t frame = sizeof(FrameRecord) + 2 * 4 + 2 * sizeof(CarRecord) + 4 * sizeof(WheelRecord) +
                              8 * sizeof(norvik_float3);
    EXPECT_EQ(ring.bytes(), 8 * frame);
}

TEST(ReplayFile, ReadsBackExactlyWhatWasWritten) {
    const ReplayRing ring = Recorded(8, 13);
    const LevelInfo level{3, 1, 4};
    const std::vector<std::uint8_t> bytes = SerializeReplay(ring, level);
    ReplayRing back;
    LevelInfo readLevel;
    std::string error;
    ASSERT_TRUE(ParseReplay(bytes, back, readLevel, error)) << error;
    EXPECT_EQ(readLevel.scene, 3);
    EXPECT_EQ(readLevel.car, 1);
    EXPECT_EQ(readLevel.traffic, 4);
    ASSERT_EQ(back.size(), ring.size());
    EXPECT_EQ(back.frame(0).frame, 6);
    EXPECT_EQ(SerializeReplay(back, readLevel), bytes);
}

// Offsets into a file of Recorded(): the 40-byte header, then the car list.
constexpr std::size_t kVersion = 8, kCarCount = 24, kFrameCount = 28, kFirstNodeCount = 44;
constexpr std::size_t kFirstFrame = 40 + 2 * sizeof(CarLayout);
constexpr std::size_t kFirstCar = kFirstFrame + sizeof(FrameRecord) + 2 * 4;

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(ReplayFile, RefusesDamagedFilesWithAMessage) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* message; ///< part of the expected message
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "shorter than the header"},
        {"signature", [](auto& b) { b[0] = 'X'; }, "wrong signature"},
        {"version", [](auto& b) { Put32(b, kVersion, 2); }, "version 2"},
        {"no cars", [](auto& b) { Put32(b, kCarCount, 0); }, "0 cars"},
        {"too many cars", [](auto& b) { Put32(b, kCarCount, 100000); }, "100000 cars"},
        {"no frames", [](auto& b) { Put32(b, kFrameCount, 0); }, "0 frames"},
        {"frames beyond the file", [](auto& b) { Put32(b, kFrameCount, 4000); }, "cut short"},
        // Counts asking for gigabytes in a file of a few kilobytes: refused by arithmetic, not by
        // a failed allocation.
        {"huge counts",
         [](auto& b) {
             Put32(b, kFrameCount, 4000);
             Put32(b, kFirstNodeCount, 65536);
         },
         "more than the limit"},
        {"node count past the limit", [](auto& b) { Put32(b, kFirstNodeCount, 70000); }, "70000 nodes"},
        {"cut short", [](auto& b) { b.pop_back(); }, "cut short"},
        {"trailing bytes", [](auto& b) { b.push_back(0); }, "trailing bytes"},
        {"frames out of order", [](auto& b) { Put32(b, kFirstFrame, 0); }, "not after the frame before it"},
        {"hit count", [](auto& b) { b[kFirstCar + offsetof(CarRecord, hitCount)] = 5; }, "5 hits"},
        {"flag", [](auto& b) { b[kFirstCar + offsetof(CarRecord, finite)] = 2; }, "neither 0 nor 1"},
        {"hit node", [](auto& b) { Put32(b, kFirstCar + offsetof(CarRecord, hits), 9); }, "names node 9"},
    };
    // Frame 1 of this recording has one hit, so its hit records are checked.
    const std::vector<std::uint8_t> good = SerializeReplay(Recorded(4, 1), LevelInfo{});
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        ReplayRing ring = Recorded(2, 1);
        LevelInfo level;
        std::string error;
        EXPECT_FALSE(ParseReplay(bytes, ring, level, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(ring.size(), 1) << c.what << ": a refused file must leave the ring alone";
    }
}

} // namespace
} // namespace NorvikEngine::Replay
