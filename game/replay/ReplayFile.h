// The replay file: a saved ReplayRing with what is needed to set its level up again. Binary,
// little-endian, versioned:
//
//   "NVKREPLY", u32 version (1), i32 scene build index, i32 car choice, i32 traffic count,
//   u32 cars, u32 frames, u32 mark meshes, u32 zero,
//   cars × CarLayout (12 bytes),
//   frames × { FrameRecord, mark meshes × i32, cars × { CarRecord, wheels × WheelRecord,
//                                                        nodes × 3 float32 } }
//
// The reader checks the header, every count against its limit and the exact size the counts
// imply before it allocates anything, then every record's flags and counts; a bad file is refused
// with a message saying what is wrong. Depends on ReplayRing only.
#pragma once

#include "replay/ReplayRing.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace NorvikEngine::Replay {

/// What the replayed level was set up with.
struct LevelInfo {
    std::int32_t scene = 1;   ///< build index of the track
    std::int32_t car = 0;     ///< the garage's car choice
    std::int32_t traffic = 0; ///< traffic cars on the hills
};

struct ReplayLimits {
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kMaxCars = 64;
    static constexpr std::uint32_t kMaxNodes = 65536; ///< per car
    static constexpr std::uint32_t kMaxWheels = 16;   ///< per car
    static constexpr std::uint32_t kMaxFrames = 4 * ReplayRing::kDefaultCapacity;
    static constexpr std::uint32_t kMaxMarkMeshes = 16;
    static constexpr std::uint64_t kMaxFileBytes = 512ull << 20;
};

/// The file's bytes for the ring's frames, oldest first.
std::vector<std::uint8_t> SerializeReplay(const ReplayRing& ring, const LevelInfo& level);
/// Reads a file's bytes into `ring` (configured to hold exactly its frames) and `level`. False with
/// `error` set, and `ring` untouched, when the bytes are not a valid replay.
bool ParseReplay(std::span<const std::uint8_t> bytes, ReplayRing& ring, LevelInfo& level, std::string& error);

/// Writes the file atomically (a temporary file beside it, then a rename). False with `error` set.
bool SaveReplay(const std::string& path, const ReplayRing& ring, const LevelInfo& level, std::string& error);
/// Reads and parses a file; refuses files larger than the limit before reading them.
bool LoadReplay(const std::string& path, ReplayRing& ring, LevelInfo& level, std::string& error);

} // namespace NorvikEngine::Replay
