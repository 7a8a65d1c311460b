/*
 * Turns a ReplayRing and its LevelInfo into one block of bytes and back, and moves that block to
 * and from disk. Saving runs SaveReplay, SerializeReplay, temporary file, rename; loading runs
 * LoadReplay, ParseReplay, then the caller's ring. Both directions walk the records in the same
 * order, and ReplayRing::FrameBytes predicts their size, so the three must change together.
 * Parsing settles the header, the limits and the total size first, because the record reads that
 * follow rely on them, and it fills a local ring that replaces the caller's only on success.
 */
#include "replay/ReplayFile.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace NorvikEngine::Replay {

static_assert(std::endian::native == std::endian::little,
              "the replay file stores records as they are in memory");

namespace {

constexpr char kMagic[8] = {'N', 'V', 'K', 'R', 'E', 'P', 'L', 'Y'};

// Copied to and from the file as one block, so changing the order or width of a field changes the
// format.
struct FileHeader {
    char magic[8];
    std::uint32_t version;
    std::int32_t scene, car, traffic;
    std::uint32_t cars, frames, markMeshes, reserved;
};
// 8 + 4 + 3 × 4 + 4 × 4 = 40 bytes, which leaves no room for padding between the fields.
static_assert(sizeof(FileHeader) == 40);

// Copies the objects' raw bytes, so T must be a plain struct or number without pointers. A count
// of 0 appends nothing, as for a car without wheels.
template <class T> void Append(std::vector<std::uint8_t>& out, const T* data, std::size_t count) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + count * sizeof(T));
}

/// Reads from the front of a byte span, refusing to read past its end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The caller must have matched the span's length to the sum of all reads beforehand;
    // ParseReplay does so with its exact size test. T must be trivially copyable, since its bytes
    // are overwritten directly.
    template <class T> void Read(T* out, std::size_t count) {
        const std::size_t n = count * sizeof(T);
        std::memcpy(static_cast<void*>(out), bytes_.data() + at_, n); // sizes checked up front
        at_ += n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

std::string Num(std::uint64_t v) {
    return std::to_string(v);
}

// Checks the fields of a car record that later code uses as a count, a flag or an index. The
// floating-point figures and the gear pass through unchecked. `where` opens the message and names
// the frame and car.
bool CheckCar(const CarRecord& c, const CarLayout& layout, std::string& error, const std::string& where) {
    if (c.hitCount > CarRecord::kHits)
        return Fail(error, where + ": " + Num(c.hitCount) + " hits, at most " + Num(CarRecord::kHits));
    if (c.tractionControl > 1 || c.antiLock > 1 || c.finite > 1)
        return Fail(error, where + ": a flag is neither 0 nor 1");
    // hitCount is known to be within kHits by now, so the loop stays inside the array. Entries
    // past hitCount are ignored and may hold anything. The negative test comes before the cast,
    // which would turn -1 into 4294967295.
    for (int h = 0; h < c.hitCount; ++h)
        if (c.hits[h].node < 0 || static_cast<std::uint32_t>(c.hits[h].node) >= layout.nodeCount)
            return Fail(error, where + ": hit " + Num(static_cast<std::uint64_t>(h)) + " names node " +
                                   std::to_string(c.hits[h].node) + " of " + Num(layout.nodeCount));
    return true;
}

} // namespace

std::vector<std::uint8_t> SerializeReplay(const ReplayRing& ring, const LevelInfo& level) {
    std::vector<std::uint8_t> out;
    const auto cars = ring.cars();
    // The exact final size, so the appends below never reallocate. With one car of 100 nodes and 4
    // wheels and 2 mark meshes, a frame takes 24 + 2 × 4 + 232 + 4 × 44 + 100 × 12 = 1640 bytes,
    // and 10 frames make a file of 40 + 12 + 16400 = 16452.
    out.reserve(sizeof(FileHeader) + cars.size_bytes() +
                static_cast<std::size_t>(ring.size()) * ReplayRing::FrameBytes(cars, ring.markMeshes()));
    // Zeroing the whole header also sets `reserved` to 0, which ParseReplay insists on.
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = ReplayLimits::kVersion;
    h.scene = level.scene;
    h.car = level.car;
    h.traffic = level.traffic;
    h.cars = static_cast<std::uint32_t>(cars.size());
    h.frames = static_cast<std::uint32_t>(ring.size());
    h.markMeshes = ring.markMeshes();
    Append(out, &h, 1);
    Append(out, cars.data(), cars.size());
    // Frames are taken by age, not by slot, so a ring that has wrapped around still comes out
    // oldest first.
    for (int f = 0; f < ring.size(); ++f) {
        Append(out, &ring.frame(f), 1);
        Append(out, ring.marks(f).data(), ring.marks(f).size());
        for (std::size_t c = 0; c < cars.size(); ++c) {
            Append(out, &ring.car(f, c), 1);
            Append(out, ring.wheels(f, c).data(), ring.wheels(f, c).size());
            Append(out, ring.nodes(f, c).data(), ring.nodes(f, c).size());
        }
    }
    return out;
}

bool ParseReplay(std::span<const std::uint8_t> bytes, ReplayRing& ring, LevelInfo& level,
                 std::string& error) {
    if (bytes.size() < sizeof(FileHeader))
        return Fail(error, "not a replay: " + Num(bytes.size()) + " bytes is shorter than the header");
    // Copied out rather than read in place, because the byte span need not be aligned for the
    // header's integers.
    FileHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0)
        return Fail(error, "not a replay file (wrong signature)");
    if (h.version != ReplayLimits::kVersion)
        return Fail(error, "replay format version " + Num(h.version) + " is not supported (this game reads " +
                               Num(ReplayLimits::kVersion) + ")");
    if (h.cars == 0 || h.cars > ReplayLimits::kMaxCars)
        return Fail(error, "replay has " + Num(h.cars) + " cars (1 to " + Num(ReplayLimits::kMaxCars) + ")");
    if (h.frames == 0 || h.frames > ReplayLimits::kMaxFrames)
        return Fail(error,
                    "replay has " + Num(h.frames) + " frames (1 to " + Num(ReplayLimits::kMaxFrames) + ")");
    if (h.markMeshes > ReplayLimits::kMaxMarkMeshes)
        return Fail(error, "replay has " + Num(h.markMeshes) + " skid-mark meshes (at most " +
                               Num(ReplayLimits::kMaxMarkMeshes) + ")");
    // `car` has no range check here, so a negative car choice is accepted and handed on in
    // LevelInfo.
    if (h.scene < 0 || h.traffic < 0 || h.reserved != 0)
        return Fail(error, "replay header has a negative level setting or a non-zero reserved field");
    // So far only the fixed header is known to be present. Two cars, for example, need at least 40
    // + 2 × 12 = 64 bytes.
    if (bytes.size() < sizeof(FileHeader) + std::uint64_t{h.cars} * sizeof(CarLayout))
        return Fail(error, "replay ends inside its car list");
    std::vector<CarLayout> cars(h.cars); // at most kMaxCars: bounded before the size is known
    std::memcpy(static_cast<void*>(cars.data()), bytes.data() + sizeof(FileHeader),
                cars.size() * sizeof(CarLayout));
    for (std::size_t c = 0; c < cars.size(); ++c) {
        // These limits must hold before the expected size is computed, as it multiplies the node
        // and wheel counts by the frame count.
        if (cars[c].nodeCount == 0 || cars[c].nodeCount > ReplayLimits::kMaxNodes)
            return Fail(error, "replay car " + Num(c) + " has " + Num(cars[c].nodeCount) + " nodes (1 to " +
                                   Num(ReplayLimits::kMaxNodes) + ")");
        if (cars[c].wheelCount > ReplayLimits::kMaxWheels)
            return Fail(error, "replay car " + Num(c) + " has " + Num(cars[c].wheelCount) +
                                   " wheels (at most " + Num(ReplayLimits::kMaxWheels) + ")");
    }
    // Every count is bounded, so this product cannot overflow 64 bits.
    const std::uint64_t expected = sizeof(FileHeader) + std::uint64_t{h.cars} * sizeof(CarLayout) +
                                   std::uint64_t{h.frames} * ReplayRing::FrameBytes(cars, h.markMeshes);
    if (expected > ReplayLimits::kMaxFileBytes)
        return Fail(error, "replay would take " + Num(expected) + " bytes, more than the limit of " +
                               Num(ReplayLimits::kMaxFileBytes));
    // Equality, not just a minimum: it guarantees that the reads below end exactly at the last
    // byte, and it refuses files with anything added.
    if (bytes.size() != expected)
        return Fail(error, "replay is " + Num(bytes.size()) + " bytes; its counts call for " + Num(expected) +
                               (bytes.size() < expected ? " (the file is cut short)" : " (trailing bytes)"));

    // Filled apart from the caller's ring, so a bad record found halfway leaves `ring` and `level`
    // as they were.
    ReplayRing loaded;
    // With a capacity equal to the frame count the ring never wraps, so no frame read earlier is
    // dropped.
    loaded.Configure(cars, h.markMeshes, static_cast<int>(h.frames));
    Reader in(bytes.subspan(sizeof(FileHeader) + cars.size() * sizeof(CarLayout)));
    // Starting at 0 makes the first frame number at least 1. Numbers must rise strictly but may
    // skip: 5, 6, 9 passes, while 5, 5 is refused.
    std::int64_t lastFrame = 0;
    for (std::uint32_t f = 0; f < h.frames; ++f) {
        FrameRecord frame;
        in.Read(&frame, 1);
        if (frame.frame <= lastFrame)
            return Fail(error, "replay frame " + Num(f) + " is numbered " + std::to_string(frame.frame) +
                                   ", not after the frame before it");
        lastFrame = frame.frame;
        // The frame must be pushed before its other records are read, because the accessors below
        // return storage inside the slot that Push opens.
        loaded.Push(frame);
        const int i = loaded.size() - 1;
        in.Read(loaded.marks(i).data(), loaded.marks(i).size());
        for (std::size_t c = 0; c < cars.size(); ++c) {
            CarRecord& car = loaded.car(i, c);
            in.Read(&car, 1);
            // Checked against this car's own node count, since a hit's node number is only
            // meaningful within its car.
            if (!CheckCar(car, cars[c], error, "replay frame " + Num(f) + ", car " + Num(c)))
                return false;
            const auto wheels = loaded.wheels(i, c);
            in.Read(wheels.data(), wheels.size());
            for (const WheelRecord& w : wheels)
                if (w.contact > 1)
                    return Fail(error, "replay frame " + Num(f) + ", car " + Num(c) +
                                           ": a wheel contact flag is " + Num(w.contact));
            in.Read(loaded.nodes(i, c).data(), loaded.nodes(i, c).size());
        }
    }
    // Reached only when every record has passed.
    level = LevelInfo{h.scene, h.car, h.traffic};
    ring = std::move(loaded);
    return true;
}

bool SaveReplay(const std::string& path, const ReplayRing& ring, const LevelInfo& level, std::string& error) {
    // ParseReplay refuses a file with 0 frames, so an empty ring is turned away before the disk is
    // touched.
    if (ring.size() == 0)
        return Fail(error, "nothing recorded yet");
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> bytes = SerializeReplay(ring, level);
    const fs::path target(path);
    std::error_code ec;
    // A bare file name has no parent to create. An error here is not reported by itself: if the
    // folder is missing, opening the temporary file fails and gives the message.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // Placed in the target's own folder so that the rename normally stays within one file system.
    // The block below closes the stream before the rename, which Windows needs.
    const fs::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out before the test, so a full disk shows up here and the old
        // replay is not replaced.
        out.flush();
        if (!out)
            return Fail(error, "cannot write the replay to '" + temporary.string() + "'");
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        // Reuses `ec`, so the reason for the failed rename is gone by the time the message is
        // built.
        fs::remove(temporary, ec);
        return Fail(error, "cannot write the replay to '" + target.string() + "'");
    }
    return true;
}

bool LoadReplay(const std::string& path, ReplayRing& ring, LevelInfo& level, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // On failure file_size returns the largest value of its type, so `ec` has to be tested before
    // the size is compared.
    const auto size = fs::file_size(path, ec);
    if (ec)
        return Fail(error, "cannot open replay '" + path + "': " + ec.message());
    if (size > ReplayLimits::kMaxFileBytes)
        return Fail(error, "replay '" + path + "' is " + Num(size) + " bytes, more than the limit of " +
                               Num(ReplayLimits::kMaxFileBytes));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Fails as well when the file has shrunk since its size was taken. An empty file gets through
    // and is refused by ParseReplay as shorter than the header.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Fail(error, "cannot read replay '" + path + "'");
    if (!ParseReplay(bytes, ring, level, error)) {
        error = "replay '" + path + "': " + error;
        return false;
    }
    return true;
}

} // namespace NorvikEngine::Replay
