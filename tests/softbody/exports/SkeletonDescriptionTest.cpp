// The shared skeleton description's writers and reader against hand-written bytes and against the
// engine's own reader, which stays the independent judge of the binary layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SkeletonDescription.h"
#include "norvik_engine.h"
#include "norvik_fixtures/Skeletons.h"

namespace {

using NorvikSkeleton::Skeleton;

// Little-endian bytes of a value, written out independently of the description's writer.
template <class T> void Append(std::vector<uint8_t>& out, T value) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Two nodes, one edge, one shock, every field a distinct value.
Skeleton Tiny() {
    Skeleton s;
    s.Nodes = {
        {.X = 1.5f, .Y = -2, .Z = 0.25f, .Mass = 7, .CanMove = false, .Friction = 0.5f, .NoGround = true},
        {.X = -0.0f, .Y = 1e-40f, .Z = 3, .Mass = 2, .CanMove = true, .Friction = 2, .NoGround = false}};
    s.Edges = {{.Node1 = 1,
                .Node2 = 0,
                .Spring = 11,
                .Damping = 12,
                .DeformLimit = 13,
                .DeformLimitExpansion = -14,
                .Strength = 15,
                .Stress = 16,
                .PlasticCoef = 0.17f,
                .Shortbound = 0.18f,
                .Longbound = 0.19f,
                .Precompression = 1.2f,
                .Type = 3,
                .DestroyGroup = 21,
                .IsMaster = true,
                .SbdSpring = 22,
                .SbdDamp = 23}};
    s.Shocks = {{.EdgeId = 0, .Side = -1}};
    s.Axis = {1, 0, 1, 0};
    return s;
}

std::vector<uint8_t> TinyBytes() {
    std::vector<uint8_t> b;
    Append<uint64_t>(b, 2);
    for (float f : {1.5f, -2.0f, 0.25f, 7.0f}) {
        Append(b, f);
    }
    b.push_back(0); // CanMove
    Append(b, 0.5f);
    b.push_back(1); // NoGround
    for (float f : {-0.0f, 1e-40f, 3.0f, 2.0f}) {
        Append(b, f);
    }
    b.push_back(1);
    Append(b, 2.0f);
    b.push_back(0);
    Append<uint64_t>(b, 1);
    Append<int32_t>(b, 1);
    Append<int32_t>(b, 0);
    for (float f : {11.0f, 12.0f, 13.0f, -14.0f, 15.0f, 16.0f, 0.17f, 0.18f, 0.19f, 1.2f}) {
        Append(b, f);
    }
    Append<int32_t>(b, 3);
    Append<int32_t>(b, 21);
    b.push_back(1); // IsMaster
    Append(b, 22.0f);
    Append(b, 23.0f);
    Append<uint64_t>(b, 1);
    Append<int32_t>(b, 0);
    Append<int32_t>(b, -1);
    for (int32_t a : {1, 0, 1, 0}) {
        Append(b, a);
    }
    return b;
}

std::vector<uint8_t> EngineConversion(const std::string& json) {
    const norvik_skeleton_binary c = SerializeSkeletonBinary(reinterpret_cast<const uint8_t*>(json.data()),
                                                             static_cast<int32_t>(json.size()));
    std::vector<uint8_t> bytes(c.data, c.data + c.length);
    FreeSerializeSkeletonBinary(c.data);
    return bytes;
}

TEST(SkeletonDescription, WritesAndReadsTheHandWrittenLayout) {
    const std::vector<uint8_t> expected = TinyBytes();
    ASSERT_EQ(expected.size(), 8 + 2 * 22 + 8 + 65 + 8 + 8 + 16u);
    EXPECT_EQ(Tiny().ToBinary(), expected);
    // Compact and indented JSON are the same skeleton to the engine's converter.
    EXPECT_EQ(EngineConversion(Tiny().ToJson()), expected);
    EXPECT_EQ(EngineConversion(Tiny().ToJson(2)), expected);

    Skeleton back;
    ASSERT_TRUE(NorvikSkeleton::FromBinary(expected, back));
    EXPECT_EQ(back.ToJson(), Tiny().ToJson());
    EXPECT_EQ(back.ToBinary(), expected);

    // The engine reads the same bytes to the same positions and axis.
    SB_Buffer* handle = ConstructSBUFF(expected.data(), static_cast<int32_t>(expected.size()));
    ASSERT_NE(handle, nullptr);
    const SB_NodePositions p = GetSBUFF(handle);
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(std::memcmp(&p.positions[1].x, &back.Nodes[1].X, 4), 0); // negative zero kept
    EXPECT_EQ(std::memcmp(&p.positions[1].y, &back.Nodes[1].Y, 4), 0); // subnormal kept
    EXPECT_EQ(GetSBAX(handle).Center, 1);
    FreeSBUFF(handle);
}

TEST(SkeletonDescription, ReaderRefusesExactlyWhatTheEngineRefuses) {
    const std::vector<uint8_t> whole = NorvikFixtures::SmallCarSkeleton().ToBinary();
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        SB_Buffer* handle = ConstructSBUFF(bytes.data(), static_cast<int32_t>(bytes.size()));
        Skeleton s;
        EXPECT_EQ(NorvikSkeleton::FromBinary(bytes, s), handle != nullptr) << "cut at " << cut;
        FreeSBUFF(handle);
    }
    NorvikClearLastError();
    // A count no memory could hold is refused before anything is sized.
    std::vector<uint8_t> hostile = NorvikFixtures::EmptySkeletonBinary();
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    std::memcpy(hostile.data(), &huge, 8);
    Skeleton s;
    EXPECT_FALSE(NorvikSkeleton::FromBinary(hostile, s));
}

} // namespace
