// The six skeleton exports, through the shared library only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "norvik_engine.h"
#include "norvik_fixtures/Skeletons.h"

namespace {

using NorvikFixtures::Skeleton;

// Owns one conversion result and frees it on destruction. A length of -1 converts the whole
// string, while zero or more is passed on as given, so a test can announce less text than it
// holds.
struct Converted {
    uint8_t* data = nullptr;
    uint64_t length = 0;
    explicit Converted(const std::string& json, int32_t length32 = -1) {
        const norvik_skeleton_binary binary =
            SerializeSkeletonBinary(reinterpret_cast<const uint8_t*>(json.data()),
                                    length32 >= 0 ? length32 : static_cast<int32_t>(json.size()));
        data = binary.data;
        length = binary.length;
    }
    // After a failed conversion this passes null, which the free function must accept.
    ~Converted() { FreeSerializeSkeletonBinary(data); }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data, data + length); }
};

// Compares floats by bit pattern, because == treats 0.0 and -0.0 as equal and would miss a lost
// sign.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Values whose shortest decimal form is long, plus a negative zero and a subnormal.
Skeleton AwkwardSkeleton() {
    Skeleton s = NorvikFixtures::SmallCarSkeleton();
    for (size_t i = 0; i < s.Nodes.size(); ++i) {
        s.Nodes[i].X += 0.1f * static_cast<float>(i) + 1e-7f;
        // Thirds have no exact binary form. Node 1 gets about 0.33333334, and the JSON text must
        // carry enough digits to restore the same bits.
        s.Nodes[i].Z = static_cast<float>(i) / 3.0f;
        s.Nodes[i].NoGround = i % 7 == 0;
    }
    s.Nodes[0].Y = -0.0f;
    s.Nodes[1].Y = 1e-40f;
    // Shocks on both sides make the shock table non-empty, so the size, layout and truncation
    // checks cover its records too.
    s.Shocks = {{3, 1}, {4, -1}};
    s.Edges[5].IsMaster = true;
    s.Edges[5].DestroyGroup = 9;
    return s;
}

TEST(SkeletonExports, JsonToBinaryToHandleKeepsEveryPositionBitForBit) {
    const Skeleton s = AwkwardSkeleton();
    Converted bin(s.ToJson());
    ASSERT_NE(bin.data, nullptr) << NorvikGetLastError();
    const size_t n = s.Nodes.size(), e = s.Edges.size(), k = s.Shocks.size();
    // Each of the three tables has an 8-byte count. A node takes 22 bytes (five floats, two
    // flags), an edge 65 (twelve floats, four int32, one flag) and a shock 8 (two int32). The axis
    // ends the data with four int32, 16 bytes.
    EXPECT_EQ(bin.length, 8 + 22 * n + 8 + 65 * e + 8 + 8 * k + 16);
    EXPECT_EQ(bin.bytes(), s.ToBinary()); // the documented layout, byte for byte

    SB_Buffer* handle = ConstructSBUFF(bin.data, static_cast<int32_t>(bin.length));
    ASSERT_NE(handle, nullptr);
    const SB_NodePositions p = GetSBUFF(handle);
    // Fatal, because the loop below indexes the returned positions up to n.
    ASSERT_EQ(p.count, static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(Bits(p.positions[i].x), Bits(s.Nodes[i].X)) << i;
        EXPECT_EQ(Bits(p.positions[i].y), Bits(s.Nodes[i].Y)) << i;
        EXPECT_EQ(Bits(p.positions[i].z), Bits(s.Nodes[i].Z)) << i;
    }
    const SB_Axis axis = GetSBAX(handle);
    EXPECT_EQ(axis.Center, s.Axis.Center);
    EXPECT_EQ(axis.Z, s.Axis.Z);
    FreeSBUFF(handle);
}

// Three zero counts of 8 bytes and the 16-byte axis make the 40.
TEST(SkeletonExports, EmptySkeletonIsFortyBytes) {
    const std::vector<uint8_t> empty = NorvikFixtures::EmptySkeletonBinary();
    ASSERT_EQ(empty.size(), 40u);
    SB_Buffer* handle = ConstructSBUFF(empty.data(), 40);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetSBUFF(handle).count, 0);
    FreeSBUFF(handle);

    Converted fromJson(R"({"Nodes":[],"Edges":[],"Shocks":[],"Axis":{"Center":0,"X":0,"Y":0,"Z":0}})");
    EXPECT_EQ(fromJson.bytes(), empty);
}

TEST(SkeletonExports, EveryTruncationYieldsNullWithAReasonAndTrailingBytesAreIgnored) {
    std::vector<uint8_t> bin = AwkwardSkeleton().ToBinary();
    for (size_t cut = 0; cut < bin.size(); ++cut) {
        // Cleared on every pass, or the message from the previous cut would satisfy the check
        // below even if this cut gave none.
        NorvikClearLastError();
        SB_Buffer* handle = ConstructSBUFF(bin.data(), static_cast<int32_t>(cut));
        EXPECT_EQ(handle, nullptr) << "cut at " << cut;
        EXPECT_NE(std::string(NorvikGetLastError()), "") << "cut at " << cut;
        FreeSBUFF(handle);
    }
    NorvikClearLastError();
    // Three extra bytes after a complete skeleton must neither fail the read nor leave an error
    // message.
    bin.insert(bin.end(), {1, 2, 3});
    SB_Buffer* handle = ConstructSBUFF(bin.data(), static_cast<int32_t>(bin.size()));
    EXPECT_NE(handle, nullptr);
    EXPECT_STREQ(NorvikGetLastError(), "");
    FreeSBUFF(handle);
    // The error was just seen to be empty, so the message checked next must come from this
    // negative length.
    EXPECT_EQ(ConstructSBUFF(bin.data(), -1), nullptr);
    EXPECT_NE(std::string(NorvikGetLastError()), "");
    NorvikClearLastError();
    EXPECT_EQ(ConstructSBUFF(nullptr, 40), nullptr);
    EXPECT_NE(std::string(NorvikGetLastError()), "");
    NorvikClearLastError();
}

TEST(SkeletonExports, ACountThatLiesIsNamedInTheLastError) {
    // 3 nodes announced, room for 1: the message says which count and how much data follows.
    std::vector<uint8_t> bin = NorvikFixtures::EmptySkeletonBinary();
    bin[0] = 3;
    // One zeroed node record goes in right after the count. The data is then 62 bytes with 54
    // after the count, while three nodes need 66.
    bin.insert(bin.begin() + 8, 22, uint8_t{0});
    NorvikClearLastError();
    EXPECT_EQ(ConstructSBUFF(bin.data(), static_cast<int32_t>(bin.size())), nullptr);
    const std::string error = NorvikGetLastError();
    EXPECT_NE(error.find("node count 3"), std::string::npos) << error;
    NorvikClearLastError();
}

TEST(SkeletonExports, NullHandlesReadAsEmpty) {
    const SB_Axis axis = GetSBAX(nullptr);
    // The OR is zero only if all four fields are zero.
    EXPECT_EQ(axis.Center | axis.X | axis.Y | axis.Z, 0);
    const SB_NodePositions p = GetSBUFF(nullptr);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.positions, nullptr);
    FreeSBUFF(nullptr);
    FreeSerializeSkeletonBinary(nullptr);
}

TEST(SkeletonExports, BadJsonGivesNullZeroLengthAndTheLibraryMessage) {
    Skeleton one;
    one.Nodes.resize(2);
    one.Edges.resize(1);
    // Joins the two nodes with a valid edge, and also puts the text "Node2":1 into the JSON for
    // the out-of-range case to replace.
    one.Edges[0].Node2 = 1;
    const std::string good = one.ToJson();
    // Swaps the first occurrence only, so one field breaks and the rest stays good. The searched
    // text must match the compact writer's output exactly. If it is absent, the check reports it
    // and std::string::replace then throws.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Most rows look for the offending key or the expected type. Opening Nodes as an object leaves
    // a brace unclosed, so that row checks only the prefix shared by the JSON library's
    // exceptions.
    const struct {
        const char* name;
        std::string text;
        const char* message; // part of the error text
    } cases[] = {
        {"malformed text", good.substr(0, good.size() / 2), "[json.exception.parse_error"},
        {"empty text", "", "[json.exception.parse_error"},
        {"comment", "// c\n" + good, "[json.exception.parse_error"},
        {"edge without SbdDamp", replace("\"SbdDamp\"", "\"Sbd\""), "SbdDamp"},
        {"number for IsMaster", replace("\"IsMaster\":false", "\"IsMaster\":0"), "boolean"},
        {"Nodes not an array", replace("\"Nodes\":[", "\"Nodes\":{\"a\":[") + "", "[json.exception"},
        {"Shocks not an array", replace("\"Shocks\":[]", "\"Shocks\":{}"), "array"},
        {"missing Axis key", replace("\"Center\"", "\"Centre\""), "Center"},
        {"string for a float", replace("\"Mass\":1.0", "\"Mass\":\"1\""), "number"},
        {"int32 field out of range", replace("\"Node2\":1", "\"Node2\":1e20"), "Node2"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        NorvikClearLastError();
        const norvik_skeleton_binary binary = SerializeSkeletonBinary(
            reinterpret_cast<const uint8_t*>(tc.text.data()), static_cast<int32_t>(tc.text.size()));
        // Failure must show in both fields, so a caller may test either the pointer or the length.
        EXPECT_EQ(binary.data, nullptr);
        EXPECT_EQ(binary.length, 0u);
        EXPECT_NE(std::string(NorvikGetLastError()).find(tc.message), std::string::npos)
            << NorvikGetLastError();
        FreeSerializeSkeletonBinary(binary.data);
    }
}

TEST(SkeletonExports, TextNeedNotEndAtItsLengthAndFractionsTruncate) {
    Skeleton one;
    one.Nodes.resize(3);
    one.Edges.resize(1);
    std::string json = one.ToJson();
    // The 9 is the length of "Node2":0 with its quotes. Three nodes make the truncated value 2 a
    // valid index.
    json.replace(json.find("\"Node2\":0"), 9, "\"Node2\":2.9");
    // Measured before the garbage is appended, so the converter succeeds only if it stops at the
    // given length.
    const int32_t length = static_cast<int32_t>(json.size());
    json += "garbage that is not JSON";
    Converted bin(json, length);
    ASSERT_NE(bin.data, nullptr) << NorvikGetLastError();
    int32_t node2 = 0;
    // Skips the node count (8), three nodes (66), the edge count (8) and the edge's Node1 (4),
    // which puts Node2 at byte 86.
    std::memcpy(&node2, bin.data + 8 + 3 * 22 + 8 + 4, 4);
    EXPECT_EQ(node2, 2);
}

} // namespace
