/*
 * Turns the JSON description of a soft-body skeleton into a packed binary form, reads that form
 * back, and offers both through C functions. SerializeSkeleton parses the text, fills an SB_Config
 * through the from_json overloads and writes it with cereal; ReadSkeletonBinary first walks the
 * counts and sizes, and lets cereal decode only when everything fits. One serialize template per
 * type drives both directions, so its field order is the byte layout and the size constants must
 * agree with it. What the exported functions allocate goes back through the matching free
 * function.
 */
#include "softbody/SkeletonFormat.h"

#include <cereal/archives/binary.hpp>
#include <cereal/types/vector.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/LastError.h"

// cereal finds this by argument-dependent lookup on the (global) C record.
template <class Archive> void serialize(Archive& ar, SB_Axis& axis) {
    ar(axis.Center, axis.X, axis.Y, axis.Z);
}

namespace NorvikEngine {
namespace {

// A bool travels as one byte. Reading goes through a byte so that any non-zero value gives true
// instead of a bool holding an invalid object representation.
template <class Archive> void SerializeBool(Archive& ar, bool& value) {
    if constexpr (Archive::is_loading::value) {
        uint8_t byte = 0;
        ar(byte);
        value = byte != 0;
    } else {
        const uint8_t byte = value ? 1 : 0;
        ar(byte);
    }
}

// Packed sizes, without the padding sizeof would count. A node is four floats, a bool byte, a
// float and a bool byte: 16 + 1 + 4 + 1 = 22.
constexpr size_t NODE_BYTES = 22;
// Two int32, ten floats, two int32, a bool byte and two floats: 8 + 40 + 8 + 1 + 8 = 65.
constexpr size_t EDGE_BYTES = 65;
constexpr size_t SHOCK_BYTES = 8;
constexpr size_t AXIS_BYTES = 16;

// An int32 field. A fractional number is truncated; a number outside the int32 range is refused,
// because converting it would be undefined.
int32_t ReadInt32(const nlohmann::json& j, const char* key) {
    const nlohmann::json& value = j.at(key);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The limits are exclusive because truncation follows: 2147483647.9 still becomes
        // 2147483647. The negated form also refuses NaN, which fails both comparisons.
        if (!(d > -2147483649.0 && d < 2147483648.0)) {
            throw std::out_of_range(std::string("skeleton value \"") + key + "\" is not an int32");
        }
        return static_cast<int32_t>(d);
    }
    // Must come before the signed test, which the library also answers with true for unsigned
    // values; read as int64, 18446744073709551615 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > 2147483647u) {
            throw std::out_of_range(std::string("skeleton value \"") + key + "\" is not an int32");
        }
        return static_cast<int32_t>(u);
    }
    if (value.is_number_integer()) {
        const int64_t i = value.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) {
            throw std::out_of_range(std::string("skeleton value \"") + key + "\" is not an int32");
        }
        return static_cast<int32_t>(i);
    }
    return value.get<int32_t>(); // raises the JSON library's type error
}

// Reads the u64 count at pos and checks that count records of recordBytes fit in what is left,
// so a hostile count is refused before anything is allocated for it.
bool CheckCount(const uint8_t* data, size_t size, size_t& pos, size_t recordBytes, const char* what,
                std::string* why) {
    // pos starts at 0 and is never moved past size, so this unsigned subtraction cannot wrap.
    if (size - pos < 8) {
        if (why) {
            *why = std::string("Skeleton binary: ") + what + " count at byte " + std::to_string(pos) +
                   " is cut off (" + std::to_string(size) + " bytes in all)";
        }
        return false;
    }
    uint64_t count = 0;
    // Joins the bytes from last to first, so the count is little-endian: 03 00 00 00 00 00 00 00
    // gives 3.
    for (int b = 7; b >= 0; --b) {
        count = (count << 8) | data[pos + static_cast<size_t>(b)];
    }
    pos += 8;
    // Dividing what is left avoids the product count * recordBytes, which a huge count could wrap
    // to a small number. With 50 bytes left, 50 / 22 = 2, so two nodes fit and three are refused.
    if (count > (size - pos) / recordBytes) {
        if (why) {
            *why = std::string("Skeleton binary: ") + what + " count " + std::to_string(count) + " needs " +
                   std::to_string(recordBytes) + " bytes each, but only " + std::to_string(size - pos) +
                   " bytes follow";
        }
        return false;
    }
    pos += static_cast<size_t>(count) * recordBytes;
    return true;
}

} // namespace

// Changing a field here also changes NODE_BYTES and the layout expected of binaries already
// written.
template <class Archive> void SB_Node::serialize(Archive& ar) {
    ar(X, Y, Z, Mass);
    SerializeBool(ar, CanMove);
    ar(Friction);
    SerializeBool(ar, NoGround);
}

template <class Archive> void SB_Edge::serialize(Archive& ar) {
    ar(Node1, Node2, Spring, Damping, DeformLimit, DeformLimitExpansion, Strength, Stress, PlasticCoef,
       Shortbound, Longbound, Precompression, Type, DestroyGroup);
    SerializeBool(ar, IsMaster);
    ar(SbdSpring, SbdDamp);
}

// Each vector is preceded by its 64-bit count; the order must match the CheckCount calls in
// ReadSkeletonBinary.
template <class Archive> void SB_Config::serialize(Archive& ar) {
    ar(Nodes, Edges, Shocks, Axis);
}

// A missing key throws, so the member defaults never fill a gap, and get<bool> accepts only true
// or false, not 0 or 1.
void from_json(const nlohmann::json& j, SB_Node& node) {
    node.X = j.at("X").get<float>();
    node.Y = j.at("Y").get<float>();
    node.Z = j.at("Z").get<float>();
    node.Mass = j.at("Mass").get<float>();
    node.CanMove = j.at("CanMove").get<bool>();
    node.Friction = j.at("Friction").get<float>();
    node.NoGround = j.at("NoGround").get<bool>();
}

void from_json(const nlohmann::json& j, SB_Edge& edge) {
    // Integers go through ReadInt32 because the library's own conversion would narrow an oversized
    // number without an error.
    edge.Node1 = ReadInt32(j, "Node1");
    edge.Node2 = ReadInt32(j, "Node2");
    edge.Spring = j.at("Spring").get<float>();
    edge.Damping = j.at("Damping").get<float>();
    edge.DeformLimit = j.at("DeformLimit").get<float>();
    edge.DeformLimitExpansion = j.at("DeformLimitExpansion").get<float>();
    edge.Strength = j.at("Strength").get<float>();
    edge.Stress = j.at("Stress").get<float>();
    edge.PlasticCoef = j.at("PlasticCoef").get<float>();
    edge.Shortbound = j.at("Shortbound").get<float>();
    edge.Longbound = j.at("Longbound").get<float>();
    edge.Precompression = j.at("Precompression").get<float>();
    edge.Type = ReadInt32(j, "Type");
    edge.DestroyGroup = ReadInt32(j, "DestroyGroup");
    edge.IsMaster = j.at("IsMaster").get<bool>();
    edge.SbdSpring = j.at("SbdSpring").get<float>();
    edge.SbdDamp = j.at("SbdDamp").get<float>();
}

void from_json(const nlohmann::json& j, SB_Config& config) {
    config.Nodes = j.at("Nodes").get<std::vector<SB_Node>>();
    config.Edges = j.at("Edges").get<std::vector<SB_Edge>>();
    const nlohmann::json& shocks = j.at("Shocks");
    // Iterating over null would simply yield no elements, and an object would yield its values, so
    // a wrong type has to be caught before the loop.
    if (!shocks.is_array()) {
        // Same error the library raises for the other arrays.
        (void)shocks.get<std::vector<int>>();
    }
    config.Shocks.clear();
    config.Shocks.reserve(shocks.size());
    for (const nlohmann::json& s : shocks) {
        config.Shocks.push_back(SB_ActiveShock{ReadInt32(s, "EdgeId"), ReadInt32(s, "Side")});
    }
    const nlohmann::json& axis = j.at("Axis");
    config.Axis =
        SB_Axis{ReadInt32(axis, "Center"), ReadInt32(axis, "X"), ReadInt32(axis, "Y"), ReadInt32(axis, "Z")};
}

std::vector<uint8_t> WriteSkeletonBinary(const SB_Config& config) {
    std::ostringstream stream(std::ios::binary);
    {
        // The inner scope ends the archive before the stream's content is taken.
        cereal::BinaryOutputArchive archive(stream);
        // serialize is non-const because the same template also loads; with an output archive it
        // only reads, so config stays unchanged.
        archive(const_cast<SB_Config&>(config));
    }
    const std::string bytes = stream.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> SerializeSkeleton(const unsigned char* text, int length) {
    // A zero or negative length gives an empty text, which is not valid JSON, so the parse below
    // throws.
    const std::string source(reinterpret_cast<const char*>(text),
                             length > 0 ? static_cast<size_t>(length) : 0u);
    const nlohmann::json document =
        nlohmann::json::parse(source, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    const SB_Config config = document.get<SB_Config>();
    return WriteSkeletonBinary(config);
}

bool ReadSkeletonBinary(const uint8_t* data, size_t size, SB_Config& config, std::string* why) {
    size_t pos = 0;
    // The calls run in stream order, each moving pos past its records, and the first failure ends
    // the chain with its reason in why. cereal sizes a vector from the stored count before reading
    // its elements, so the counts must be checked first. The shortest accepted input is 3 * 8 + 16
    // = 40 bytes; one node makes it 62.
    if (!CheckCount(data, size, pos, NODE_BYTES, "node", why) ||
        !CheckCount(data, size, pos, EDGE_BYTES, "edge", why) ||
        !CheckCount(data, size, pos, SHOCK_BYTES, "shock", why)) {
        return false;
    }
    if (size - pos < AXIS_BYTES) {
        if (why) {
            *why = "Skeleton binary: the 16-byte axis after byte " + std::to_string(pos) + " is cut off (" +
                   std::to_string(size) + " bytes in all)";
        }
        return false;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(bytes, std::ios::binary);
    cereal::BinaryInputArchive archive(stream);
    archive(config);
    return true;
}

void XORCipher(const std::vector<uint8_t>& input, std::vector<uint8_t>& output,
               const std::vector<uint8_t>& key) {
    if (key.empty()) {
        throw std::invalid_argument("XORCipher: the key must not be empty");
    }
    // Input and output may be the same vector: its size then stays, and each byte is read before
    // it is overwritten.
    output.resize(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        output[i] = static_cast<uint8_t>(input[i] ^ key[i % key.size()]);
    }
}

} // namespace NorvikEngine

using NorvikEngine::CallGuarded;

NORVIK_API SB_Buffer* ConstructSBUFF(const uint8_t* data, int32_t size) {
    return CallGuarded<SB_Buffer*>(nullptr, [&]() -> SB_Buffer* {
        if (size < 0) {
            throw std::invalid_argument("ConstructSBUFF: negative size " + std::to_string(size));
        }
        if (data == nullptr && size > 0) {
            throw std::invalid_argument("ConstructSBUFF: null data with size " + std::to_string(size));
        }
        // Held by a unique_ptr so that a throw while reading or copying frees it.
        auto buffer = std::make_unique<SB_Buffer>();
        std::string why;
        if (!NorvikEngine::ReadSkeletonBinary(data, static_cast<size_t>(size), buffer->config, &why)) {
            throw std::runtime_error(why);
        }
        buffer->positions.reserve(buffer->config.Nodes.size());
        for (const NorvikEngine::SB_Node& node : buffer->config.Nodes) {
            buffer->positions.push_back(norvik_float3{node.X, node.Y, node.Z});
        }
        // Ownership passes to the caller, who gives it back through FreeSBUFF.
        return buffer.release();
    });
}

NORVIK_API SB_Axis GetSBAX(const SB_Buffer* skeleton) {
    return skeleton ? skeleton->config.Axis : SB_Axis{0, 0, 0, 0};
}

NORVIK_API SB_NodePositions GetSBUFF(const SB_Buffer* skeleton) {
    if (!skeleton) {
        return SB_NodePositions{0, 0, nullptr};
    }
    // The pointer refers to the skeleton's own storage: it is valid until FreeSBUFF and must not
    // be freed separately.
    return SB_NodePositions{static_cast<int32_t>(skeleton->positions.size()), 0, skeleton->positions.data()};
}

NORVIK_API void FreeSBUFF(SB_Buffer* skeleton) {
    delete skeleton;
}

NORVIK_API norvik_skeleton_binary SerializeSkeletonBinary(const uint8_t* text, int32_t length) {
    return CallGuarded<norvik_skeleton_binary>(norvik_skeleton_binary{nullptr, 0}, [&]() {
        if (text == nullptr && length > 0) {
            throw std::invalid_argument("SerializeSkeletonBinary: null text");
        }
        const std::vector<uint8_t> bytes = NorvikEngine::SerializeSkeleton(text, length);
        // The vector dies with this call, so its bytes are copied to a new[] array, which
        // FreeSerializeSkeletonBinary releases with delete[].
        auto* out = new uint8_t[bytes.size() > 0 ? bytes.size() : 1];
        std::copy(bytes.begin(), bytes.end(), out);
        return norvik_skeleton_binary{out, static_cast<uint64_t>(bytes.size())};
    });
}

NORVIK_API void FreeSerializeSkeletonBinary(uint8_t* data) {
    delete[] data;
}
